# Fuzzing build (-DVX_FUZZ=ON, clang): every target is instrumented for
# libFuzzer's coverage and checked by AddressSanitizer and UndefinedBehaviorSanitizer;
# the fuzz targets themselves link libFuzzer's driver (fuzz/CMakeLists.txt).
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                    -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
