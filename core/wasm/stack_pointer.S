# adjust_stack_pointer(delta: i32) -> i32
# Moves the core's shadow-stack pointer by delta bytes and returns its new value. The page
# reserves room for array results this way (-16 before the call, +16 after it).
  .globaltype __stack_pointer, i32

  .globl adjust_stack_pointer
  .export_name adjust_stack_pointer, adjust_stack_pointer
  .type adjust_stack_pointer,@function
adjust_stack_pointer:
  .functype adjust_stack_pointer (i32) -> (i32)
  global.get __stack_pointer
  local.get 0
  i32.add
  global.set __stack_pointer
  global.get __stack_pointer
  end_function
