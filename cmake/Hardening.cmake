# The protections Debian builds its own programs with: checked string and memory functions,
# stack protection, and a GOT that is read-only once the program is loaded. For GCC and clang
# on Linux; the sanitizers of the fuzz and replay builds do their own checking and leave this out.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang"
   AND NOT KARNOWEX_BUILD_FUZZERS AND NOT KARNOWEX_SANITIZE_REPLAY)
    # The checked functions need the optimiser, which a Debug build goes without.
    add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
    add_compile_options(-fstack-protector-strong -fstack-clash-protection)
    add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
