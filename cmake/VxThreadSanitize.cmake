# ThreadSanitizer build (-DVX_TSAN=ON, `make check-tsan` in build-tsan): the
# tests that run threads of ours side by side (vx_tsan_test, label "tsan") are
# built with ThreadSanitizer, and a data race ends the test. Qt itself is not
# instrumented, so only our code's races are reported with certainty; the
# suppressions name what Qt's own threads do unseen.
if(VX_SANITIZE OR VX_FUZZ)
    message(FATAL_ERROR "VX_TSAN is a build of its own, apart from VX_SANITIZE and VX_FUZZ")
endif()
add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
add_link_options(-fsanitize=thread)

# Tests start programs (touch, the database server's tools) while threads run:
# the child only runs exec, so the fork is safe.

set(VX_SANITIZER_ENVIRONMENT
    "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:die_after_fork=0:suppressions=${PROJECT_SOURCE_DIR}/tests/support/tsan-suppressions.txt")
