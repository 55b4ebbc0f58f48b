# With TORVIKAN_SANITIZE, everything is built with AddressSanitizer and
# UndefinedBehaviorSanitizer, and the first finding stops the program.
if(TORVIKAN_SANITIZE)
    set(sanitizer_flags -fsanitize=address,undefined -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
    add_compile_options(${sanitizer_flags})
    add_link_options(${sanitizer_flags})
endif()

# The fuzzers see coverage of the library code too.
if(TORVIKAN_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
