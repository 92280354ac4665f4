# Warnings every target of ours is built with.
add_library(pendalo_warnings INTERFACE)
target_compile_options(pendalo_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion -Wnon-virtual-dtor
  -Wold-style-cast -Wcast-align -Wdouble-promotion -Wformat=2)
