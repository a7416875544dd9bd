// Second process of the store's tests: carries out the steps of its command line against
// the configuration store and exits with the number of expectations that did not hold.
//
//   set-option ID VALUE            set-string ID TEXT
//   set-private-option KEY NAME VALUE
//   set-private-string KEY NAME TEXT
//   expect-option ID VALUE         expect-string ID TEXT
//   expect-private-option KEY NAME DEFAULT VALUE
//   expect-private-string KEY NAME DEFAULT TEXT
//   update
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>

#include "store_calls.h"

namespace {

uint32_t Number(const char* text) { return static_cast<uint32_t>(strtoul(text, nullptr, 0)); }

}  // namespace

int main(int argc, char** argv)
{
    using namespace storecalls;
    int failures = 0;
    int i = 1;
    auto need = [&](int n) {
        if (i + n > argc) {
            fprintf(stderr, "peer: %s needs %d arguments\n", argv[i - 1], n);
            exit(100);
        }
    };
    while (i < argc) {
        std::string step = argv[i++];
        if (step == "set-option") {
            need(2);
            SetOption(atoi(argv[i]), Number(argv[i + 1]));
            i += 2;
        } else if (step == "set-string") {
            need(2);
            SetString(atoi(argv[i]), argv[i + 1]);
            i += 2;
        } else if (step == "set-private-option") {
            need(3);
            SetPrivateOption(argv[i], argv[i + 1], Number(argv[i + 2]));
            i += 3;
        } else if (step == "set-private-string") {
            need(3);
            SetPrivateString(argv[i], argv[i + 1], argv[i + 2]);
            i += 3;
        } else if (step == "expect-option") {
            need(2);
            uint32_t got = GetOption(atoi(argv[i]));
            if (got != Number(argv[i + 1])) {
                printf("option %s: %lu, expected %s\n", argv[i], static_cast<unsigned long>(got), argv[i + 1]);
                ++failures;
            }
            i += 2;
        } else if (step == "expect-string") {
            need(2);
            std::string got = GetString(atoi(argv[i]));
            if (got != argv[i + 1]) {
                printf("string %s: \"%s\", expected \"%s\"\n", argv[i], got.c_str(), argv[i + 1]);
                ++failures;
            }
            i += 2;
        } else if (step == "expect-private-option") {
            need(4);
            uint32_t got = GetPrivateOption(argv[i], argv[i + 1], Number(argv[i + 2]));
            if (got != Number(argv[i + 3])) {
                printf("private %s %s: %lu, expected %s\n", argv[i], argv[i + 1],
                       static_cast<unsigned long>(got), argv[i + 3]);
                ++failures;
            }
            i += 4;
        } else if (step == "expect-private-string") {
            need(4);
            std::string got = GetPrivateString(argv[i], argv[i + 1], argv[i + 2]);
            if (got != argv[i + 3]) {
                printf("private %s %s: \"%s\", expected \"%s\"\n", argv[i], argv[i + 1], got.c_str(), argv[i + 3]);
                ++failures;
            }
            i += 4;
        } else if (step == "update") {
            Update();
        } else {
            fprintf(stderr, "peer: unknown step %s\n", step.c_str());
            return 100;
        }
    }
    fflush(stdout);
    return failures;
}
