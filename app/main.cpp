/*
 * Builds the application object, runs its message loop and deletes it afterwards.
 */
#include "app/VyDbApplication.h"

int main()
{
    VyDbApplication* app = new VyDbApplication();
    app->Run();
    delete app;
    return 0;
}
