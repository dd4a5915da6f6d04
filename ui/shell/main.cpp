/*
 * Answers the version and help options before an application object exists, so neither creates
 * folders or settings; otherwise runs the application until its loop ends.
 */
#include <cstdio>
#include <cstring>

#include "app/ProgramTexts.h"
#include "ui/shell/VyDbApplication.h"

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; i++) {
        // Later arguments are not options, even "--help".
        if (strcmp(argv[i], "--") == 0)
            break;
        if (strcmp(argv[i], "--version") == 0) {
            printf("dravo %s\n", DRAVO_VERSION);
            return 0;
        }
        if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
            fputs(kDravoUsage, stdout);
            return 0;
        }
    }
    VyDbApplication* app = new VyDbApplication();
    app->Run();
    delete app;
    return 0;
}
