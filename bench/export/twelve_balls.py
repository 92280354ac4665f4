"""The export benchmarks' scene: twelve balls with subdivisions, all playing, as a scheme file.

    twelve_balls.py <scheme.pendalo>
"""
import json
import sys

balls = [{"x": (i + 0.5) / 12, "length": 0.3, "material": i % 12, "bpm": 60 + i * 17.5,
          "playing": True, "seq": i + 1, "tone": i % 6, "subdivision": 2 + i % 3} for i in range(12)]
json.dump({"pendalo": 1, "name": "twelve", "scene": balls,
           "settings": {"musical": True, "measure": 4, "accent": "soft"}}, open(sys.argv[1], "w"))
