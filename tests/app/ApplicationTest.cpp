/*
 * Checks how the program derives its title and error texts, how an escaped exception becomes a
 * message box, and where the main window is placed. The text and placement tests feed tables of
 * cases to one function each. The guard tests run inside boxesShownBy, which answers the blocking
 * box so that the call returns, then hands back what it showed.
 */
#include "app/Application.h"

#include "Modals.h"
#include "app/ErrorBox.h"
#include "app/Placement.h"
#include "platform/Exception.h"

#include <QRect>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace karnowex;
using karnowex::app::Application;

// The name is cut at its first stop, then all but its first character is lowered:
// "KarNoWex.Old.exe" gives "KarNoWex", then "Karnowex". A leading stop leaves nothing, and the
// rule holds beyond ASCII, as "ÄBC.exe" shows.
TEST(Application, TitleIsTheFileNameUpToItsFirstStopInLowerCaseAfterTheFirst) {
    const struct {
        const char* fileName;
        const char* title;
    } cases[] = {
        {"Karnowex", "Karnowex"},
        {"KARNOWEX.EXE", "Karnowex"},
        {"karnowex.exe", "karnowex"},
        {"KarNoWex.Old.exe", "Karnowex"},
        {"A", "A"},
        {".hidden", ""},
        {"", ""},
        {"ÄBC.exe", "Äbc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app::titleFromFileName(QString::fromUtf8(c.fileName)), QString::fromUtf8(c.title))
            << c.fileName;
}

// The last character is compared with the stop, U+002E. A slash, U+002F, comes just after it and
// gains a stop; a dash, U+002D, comes just before and does not, like the comma, bracket,
// exclamation mark and space. An empty message stays empty.
TEST(Application, AFullStopFollowsALastCharacterThatSortsAfterTheStop) {
    const struct {
        const char* message;
        const char* shown;
    } cases[] = {
        {"Stream write error", "Stream write error."},
        {"Failed to Load Stream", "Failed to Load Stream."},
        {"Cannot open file /home/u/Karnowex/r.rtf", "Cannot open file /home/u/Karnowex/r.rtf."},
        {"Resource DOC_9 not found", "Resource DOC_9 not found."},
        {"Ends in a digit 7", "Ends in a digit 7."},
        {"Ends in a slash/", "Ends in a slash/."},
        {"Кириллица", "Кириллица."},
        {"Already a stop.", "Already a stop."},
        {"Exclaimed!", "Exclaimed!"},
        {"A list,", "A list,"},
        {"(bracketed)", "(bracketed)"},
        {"trailing space ", "trailing space "},
        {"a dash -", "a dash -"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app::withFullStop(QString::fromUtf8(c.message)), QString::fromUtf8(c.shown))
            << c.message;
}

TEST(Application, TheGuardShowsAnEscapedFailureInTheStandardBoxAndGoesOn) {
    int stateLeft = 0;
    const auto shown = boxesShownBy([&] {
        Application::guard([&] {
            stateLeft = 1;
            throw platform::Exception("Resource DOC_9 not found");
        });
        stateLeft = 2; // the program goes on after the box
    });
    // Stops the test here when no box came up, since shown[0] would then read past the end.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, Application::title());
    EXPECT_EQ(shown[0].text, "Resource DOC_9 not found.");
    EXPECT_EQ(shown[0].icon, QMessageBox::Critical);
    EXPECT_EQ(shown[0].buttons, QMessageBox::Ok);
    EXPECT_EQ(stateLeft, 2);
}

TEST(Application, AnyOtherExceptionIsShownWithAnEmptyMessage) {
    // The int has no std::exception base, so a handler for that type alone would let it through.
    for (const auto& thrower : std::initializer_list<void (*)()>{
             [] { throw std::runtime_error("not ours"); }, [] { throw 42; }}) {
        const auto shown = boxesShownBy([&] { Application::guard(thrower); });
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, "");
        EXPECT_EQ(shown[0].icon, QMessageBox::Critical);
    }
}

TEST(Application, NothingIsShownWhenNothingFails) {
    bool ran = false;
    EXPECT_TRUE(boxesShownBy([&] { Application::guard([&] { ran = true; }); }).empty());
    EXPECT_TRUE(ran);
}

TEST(Application, TheTitleOfThisProgramComesFromItsOwnFile) {
    // This test program is "app_tests": the first character is kept as it is.
    EXPECT_EQ(Application::title(), "app_tests");
}

// Half the spare room, rounded down, is added to the desktop's origin, then negatives become zero:
// (3840 - 959) / 2 is 1440, and from a left edge of -1920 that gives -480, so 0.
TEST(Placement, TheWindowIsCentredOnTheWholeDesktopAndNeverAboveOrLeftOfZero) {
    const QSize window(959, 704);
    const struct {
        QRect desktop;
        QPoint at;
    } cases[] = {
        {{0, 0, 1280, 1024}, {160, 160}},
        {{0, 0, 3840, 1080}, {1440, 188}},  // two screens side by side
        {{0, 0, 800, 600}, {0, 0}},         // smaller than the window
        {{-1920, 0, 3840, 1080}, {0, 188}}, // a screen left of the primary one
    };
    for (const auto& c : cases)
        EXPECT_EQ(app::desktopCentre(c.desktop, window), c.at) << c.desktop.x();
}

// The position is centred on the desktop, not the free area: beside the 32-pixel panel y stays
// (1080 - 704) / 2 = 188. Only then is it fitted in: under the 40-pixel panel y moves from 32 to
// 40, and at scale 2 the height drops from 704 to 540.
TEST(Placement, AWindowTooBigForTheScreensFreeAreaShrinksIntoIt) {
    const QSize window(959, 704);
    const struct {
        const char* name;
        QRect desktop, available, placed;
    } cases[] = {
        {"it fits", {0, 0, 1280, 1024}, {0, 0, 1280, 1024}, {160, 160, 959, 704}},
        {"it fits beside a panel", {0, 0, 1920, 1080}, {0, 32, 1920, 1048}, {480, 188, 959, 704}},
        {"a screen left of the primary one", {-1920, 0, 3840, 1080}, {-1920, 0, 3840, 1080},
         {0, 188, 959, 704}},
        {"1920 x 1080 at scale 2", {0, 0, 960, 540}, {0, 0, 960, 540}, {0, 0, 959, 540}},
        {"small, with a panel below", {0, 0, 800, 600}, {0, 0, 800, 570}, {0, 0, 800, 570}},
        {"centred under a panel at the top", {0, 0, 1024, 768}, {0, 40, 1024, 728},
         {32, 40, 959, 704}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app::placeOnScreen(c.desktop, c.available, window), c.placed) << c.name;
}
