/*
 * Prints one line to stderr; a null text or caption prints empty.
 */
#include "platform/message_box.h"

#include <cstdio>

namespace platform {

void MessageBox(const char* text, const char* caption) {
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
}

}  // namespace platform
