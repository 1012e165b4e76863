#include "about/TAboutBox.h"
#include "app/Application.h"
#include "app/TForm1.h"
#include "export/NoApplicationBox.h"
#include "platform/Environment.h"
#include "resources/Book.h"

namespace platform = karnowex::platform;
using karnowex::app::Application;

int main(int argc, char** argv) {
    Application application(argc, argv);
    // Start-up runs under the same guard as every handler: a failure is shown, and the program
    // then ends as it would after its window closed.
    Application::guard([] {
        platform::Environment env =
            platform::Environment::forCurrentUser(karnowex::resources::book());
        env.onOpenFailed = karnowex::send::showNoApplicationMessage;
        TForm1 Form1(env);
        // Made hidden now and shown by "About"; Form1 owns it, so it goes with the window.
        auto* AboutBox = new TAboutBox(&Form1);
        Form1.setAboutBox(AboutBox);
        Form1.show();
        Application::exec();
    });
    return 0;
}
