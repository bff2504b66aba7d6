# Sanitizer build (-DVX_SANITIZE=ON, `make check-asan` in build-asan): every
# target is checked by AddressSanitizer and UndefinedBehaviorSanitizer, and
# undefined behaviour ends the program like a memory fault does.
if(VX_FUZZ)
    message(FATAL_ERROR "VX_SANITIZE and VX_FUZZ are separate builds")
endif()
add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                    -fno-sanitize-recover=undefined)
add_link_options(-fsanitize=address,undefined)

# What every test gets in its environment (vx_add_test), passed on to the
# programs it starts. Leaks are reported (the suppressions name what the system
# libraries keep until exit); stack use after return and the order of static
# initialisation are checked too.
set(VX_SANITIZER_ENVIRONMENT
    "ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan-suppressions.txt:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
