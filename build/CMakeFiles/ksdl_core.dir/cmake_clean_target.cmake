file(REMOVE_RECURSE
  "libksdl_core.a"
)
