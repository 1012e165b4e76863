#include "about/TAboutBox.h"
#include "app/Application.h"
#include "app/Desk.h"
#include "app/TForm1.h"
#include "contents/WorkingFile.h"
#include "export/NoApplicationBox.h"
#include "platform/Environment.h"
#include "platform/Paths.h"
#include "platform/SingleInstance.h"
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
        // A second start while the program runs hands the focus to the running window and
        // ends before it touches the working folder, where the first one's chapter lies.
        platform::SingleInstance instance(
            platform::nativePath(env, karnowex::contents::workingFolder));
        if (!instance.claim()) {
            instance.bringFirstForward();
            return;
        }
        env.onOpenFailed = karnowex::send::showNoApplicationMessage;
        TForm1 Form1(env);
        // Made hidden now and shown by "About"; Form1 owns it, so it goes with the window.
        auto* AboutBox = new TAboutBox(&Form1);
        Form1.setAboutBox(AboutBox);
        karnowex::app::furnish(Form1, env);
        Form1.show();
        instance.publishWindow(Form1.winId());
        QObject::connect(&instance, &platform::SingleInstance::activationRequested, &Form1,
                         [&Form1] { Application::bringForward(Form1); });
        Application::exec();
    });
    return 0;
}
