/*
 * Holds the one program-wide set of extraction functions, empty until installed; a later
 * installation replaces it whole.
 */
#include "archive/fulltext/TextExtraction.h"

namespace {

FtiTextExtraction& installed() {
    static FtiTextExtraction services;
    return services;
}

} // namespace

void SetFtiTextExtraction(FtiTextExtraction Services) {
    installed() = std::move(Services);
}

const FtiTextExtraction& ftiTextExtraction() {
    return installed();
}
