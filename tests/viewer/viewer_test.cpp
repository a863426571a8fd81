// The viewer as a whole, through its own main: start-up, the road of one file
// from the Open dialog to the picture, the states that the title and the menu
// show, and the ways out.
#include "tests/viewer/viewer_fixture.h"

#include <fcntl.h>
#include <sys/file.h>

#include <chrono>
#include <thread>

#include "platform/host/kernel.h"

namespace kelvo::test {
namespace {

TEST_F(ViewerTest, StartUpShowsTheAboutDialogOverAnIdleWindow) {
    Start();
    EXPECT_EQ(Title(), "KELVO - NONE");
    EXPECT_EQ(automation::NativeTitle(frame_), "KELVO - NONE");
    EXPECT_FALSE(automation::IsEnabled(vscroll_));
    EXPECT_FALSE(automation::IsEnabled(hscroll_));
    EXPECT_TRUE(ItemDisabled(501));
    EXPECT_FALSE(ItemDisabled(401));
    const HWND about = Front();
    ASSERT_NE(about, 0u);
    EXPECT_NE(automation::FindWindow({.text = "KELVO Viewer", .parent = about}), 0u);
    // The window manager draws the frame's title bar, buttons and border, and
    // nothing around a dialog whose template asks for no frame parts.
    EXPECT_EQ(automation::NativeFrameParts(frame_),
              ULONG{FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON | FCF_MAXBUTTON | FCF_SIZEBORDER});
    EXPECT_EQ(automation::NativeFrameParts(about), 0u);
    Press(VK_NEWLINE);
    EXPECT_EQ(Front(), 0u);
    EXPECT_TRUE(automation::HasNativeIcon(frame_));
}

TEST_F(ViewerTest, AFileGoesFromWorkingToItsPathAndItsPicture) {
    // Without a trailer the decoder reports the end of the file, and waits
    // for the answer while it still owns the file.
    dir_.Write("PICTURE.GIF", PictureFile(320, 200, false));
    Start();
    Press(VK_NEWLINE);
    SetClientSize(640, 480);
    OpenFile("PICTURE.GIF");

    ASSERT_EQ(automation::MessageBoxes().size(), 1u);
    EXPECT_EQ(automation::MessageBoxes()[0].text, "Read Past End Of File");
    EXPECT_EQ(Title(), "KELVO - Working...");
    EXPECT_TRUE(ItemDisabled(401));
    EXPECT_FALSE(ItemDisabled(501));
    ASSERT_NE(Front(), 0u);

    Press(VK_NEWLINE);
    EXPECT_EQ(Title(), "KELVO - " + dir_.PathUnderC("PICTURE.GIF"));
    EXPECT_FALSE(ItemDisabled(401));
    EXPECT_FALSE(ItemDisabled(501));
    // Centred: 160 pels left and right, 140 above and below.
    const auto pels = Client();
    EXPECT_EQ(PelAt(pels, 160, 479 - 140), PicturePel(0, 0));
    EXPECT_EQ(PelAt(pels, 479, 140), PicturePel(319, 199));
    EXPECT_EQ(PelAt(pels, 159, 240), BackgroundPel());
    EXPECT_EQ(PelAt(pels, 480, 240), BackgroundPel());
    EXPECT_EQ(PelAt(pels, 300, 139), BackgroundPel());
}

TEST_F(ViewerTest, CancelAndARefusedFileLeaveThePictureAndTheState) {
    dir_.Write("GOOD.GIF", PictureFile(64, 48));
    std::vector<uint8_t> notGif = PictureFile(64, 48);
    notGif[4] = '9';
    dir_.Write("NOTGIF.GIF", notGif);
    Start();
    Press(VK_NEWLINE);
    OpenFile("GOOD.GIF");
    const std::string shown = Title();
    const auto before = Client();

    ChooseFromFileMenu(U'o');
    Press(VK_ESC);
    EXPECT_EQ(Front(), 0u);
    EXPECT_EQ(Title(), shown);

    OpenFile("NOTGIF.GIF");
    ASSERT_EQ(automation::MessageBoxes().size(), 1u);
    EXPECT_EQ(automation::MessageBoxes()[0].caption, "File Error");
    EXPECT_EQ(automation::MessageBoxes()[0].text, dir_.PathUnderC("NOTGIF.GIF") + " is not a valid GIF File");
    Press(VK_NEWLINE);
    EXPECT_FALSE(ItemDisabled(401));
    // The next paint shows the old picture under the rejected path.
    const auto after = Repainted();
    EXPECT_EQ(after.pels, before.pels);
    EXPECT_EQ(Title(), "KELVO - " + dir_.PathUnderC("NOTGIF.GIF"));
}

// A file that another program holds open is said to be in use, once, and is
// refused like any other; once it is let go, it opens.
TEST_F(ViewerTest, AFileInUseIsSaidSoOnceAndLeavesThePictureAndTheState) {
    dir_.Write("GOOD.GIF", PictureFile(64, 48));
    dir_.Write("HELD.GIF", PictureFile(32, 24));
    Start();
    Press(VK_NEWLINE);
    OpenFile("GOOD.GIF");
    const auto before = Client();

    const int held = open(dir_.File("HELD.GIF").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    OpenFile("HELD.GIF");
    ASSERT_EQ(automation::MessageBoxes().size(), 1u);
    EXPECT_EQ(automation::MessageBoxes()[0].caption, "File Error");
    EXPECT_EQ(automation::MessageBoxes()[0].text, dir_.PathUnderC("HELD.GIF") + " cannot be opened: in use by another program");
    Press(VK_NEWLINE);
    EXPECT_EQ(Front(), 0u);
    EXPECT_FALSE(ItemDisabled(401));
    EXPECT_EQ(Repainted().pels, before.pels);
    EXPECT_EQ(Title(), "KELVO - " + dir_.PathUnderC("HELD.GIF"));

    close(held);
    OpenFile("HELD.GIF");
    EXPECT_EQ(automation::MessageBoxes().size(), 1u);
    EXPECT_NE(Repainted().pels, before.pels);
}

// A picture over the bitmap limit is said so by the decoder, which holds the
// file until the answer; then the file goes back and the viewer is in the
// state it was in, as after a refused file: idle again when it was idle, and
// with no picture to scroll. The next file decodes as usual.
TEST_F(ViewerTest, APictureTooLargeToShowIsSaidSoAndLeavesTheStateItFound) {
    dir_.Write("GOOD.GIF", PictureFile(64, 48));
    GifWriter huge;
    dir_.Write("HUGE.GIF", huge.Header(30000, 30000, std::vector<Rgb>{{1, 1, 1}, {2, 2, 2}}).Trailer().Bytes());
    const std::string tooLarge = "The picture of 30000 x 30000 pels is too large to show";
    Start();
    Press(VK_NEWLINE);
    SetClientSize(320, 200);

    OpenFile("HUGE.GIF");
    ASSERT_EQ(automation::MessageBoxes().size(), 1u);
    EXPECT_EQ(automation::MessageBoxes()[0].caption, "GIF Decoder Error");
    EXPECT_EQ(automation::MessageBoxes()[0].text, tooLarge);
    EXPECT_EQ(Title(), "KELVO - Working...");
    Press(VK_NEWLINE);
    EXPECT_EQ(Front(), 0u);
    EXPECT_FALSE(ItemDisabled(401));
    EXPECT_TRUE(ItemDisabled(501));
    EXPECT_FALSE(automation::IsEnabled(vscroll_));
    EXPECT_FALSE(automation::IsEnabled(hscroll_));
    Repainted();
    EXPECT_EQ(Title(), "KELVO - " + dir_.PathUnderC("HUGE.GIF"));

    OpenFile("GOOD.GIF");
    EXPECT_EQ(automation::MessageBoxes().size(), 1u);
    EXPECT_EQ(Title(), "KELVO - " + dir_.PathUnderC("GOOD.GIF"));
    EXPECT_FALSE(ItemDisabled(501));
    EXPECT_EQ(PelAt(Client(), 128, 199 - 76), PicturePel(0, 0));

    OpenFile("HUGE.GIF");
    ASSERT_EQ(automation::MessageBoxes().size(), 2u);
    EXPECT_EQ(automation::MessageBoxes()[1].text, tooLarge);
    Press(VK_NEWLINE);
    EXPECT_EQ(Front(), 0u);
    EXPECT_FALSE(ItemDisabled(401));
    EXPECT_FALSE(ItemDisabled(501));
    EXPECT_FALSE(automation::IsEnabled(vscroll_));
    EXPECT_FALSE(automation::IsEnabled(hscroll_));
    SetClientSize(300, 180);
    EXPECT_FALSE(automation::IsEnabled(vscroll_));
    Repainted();
    EXPECT_EQ(Title(), "KELVO - " + dir_.PathUnderC("HUGE.GIF"));
}

// A damaged file raises a report per bad image or per byte read past the
// end; on screen a run of the same report takes a handful of answers, while
// every report is still made, and the picture state is as after any file.
struct FloodCase {
    const char* name;
    std::vector<uint8_t> file;
    size_t reports;
};

void PrintTo(const FloodCase& c, std::ostream* os) { *os << c.name; }

class ViewerFloodTest : public ViewerTest, public ::testing::WithParamInterface<FloodCase> {};

TEST_P(ViewerFloodTest, ARunOfReportsTakesAHandfulOfAnswers) {
    dir_.Write("FLOOD.GIF", GetParam().file);
    Start();
    Press(VK_NEWLINE);
    OpenFile("FLOOD.GIF");
    int answered = 0;
    while (Front() != 0 && answered < 50) {
        Press(VK_NEWLINE);
        ++answered;
    }
    EXPECT_LE(answered, 6);
    EXPECT_EQ(Front(), 0u);
    const auto reports = automation::MessageBoxes();
    EXPECT_EQ(reports.size(), GetParam().reports);
    size_t shown = 0;
    for (const auto& r : reports) shown += r.shown ? 1 : 0;
    EXPECT_LE(shown, 5u);
    EXPECT_EQ(Title(), "KELVO - " + dir_.PathUnderC("FLOOD.GIF"));
    EXPECT_FALSE(ItemDisabled(401));
    EXPECT_FALSE(ItemDisabled(501));
    EXPECT_TRUE(automation::IsEnabled(frame_));
}

// The frame's close while the decoder's first report is up is kept: the box
// stays, and once it is answered the viewer ends, however many reports the
// decoder still had to make.
TEST_F(ViewerTest, TheFramesCloseUnderADecodersReportEndsTheViewerOnceItIsAnswered) {
    dir_.Write("FLOOD.GIF", BadImages(1000));
    Start();
    Press(VK_NEWLINE);
    OpenFile("FLOOD.GIF");
    const HWND box = Front();
    ASSERT_NE(box, 0u);
    ASSERT_TRUE(automation::CloseNative(frame_));
    automation::WaitIdle();
    EXPECT_EQ(Front(), box) << "the frame's close ended the report";
    Press(VK_NEWLINE);
    EXPECT_EQ(automation::WaitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Files, ViewerFloodTest,
                         ::testing::Values(FloodCase{"ThousandBadImages", BadImages(1000), 1000},
                                           // 765 bytes of the map missing, then the end of the file where a block should start
                                           FloodCase{"EndsInsideTheColourMap", EndsInsideTheColourMap(), 766}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(ViewerTest, NewSaveAndResumeDoNothing) {
    Start();
    Press(VK_NEWLINE);
    ChooseFromFileMenu(U'n');
    ChooseFromFileMenu(U's');
    ChooseFromFileMenu(U'a');
    automation::PressKey(VK_F10);
    automation::PressChar(U'x');
    automation::PressChar(U'r');
    automation::WaitIdle();
    EXPECT_FALSE(automation::HasExited());
    EXPECT_EQ(Front(), 0u);
    EXPECT_EQ(Title(), "KELVO - NONE");
}

struct ExitCase {
    const char* name;
    void (*exit)(ViewerTest&, HWND frame);
};

void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

class ViewerExitTest : public ViewerTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ViewerExitTest, EndsTheProcessWithStatusZero) {
    Start();
    Press(VK_NEWLINE);
    GetParam().exit(*this, frame_);
    EXPECT_EQ(automation::WaitForExit(), 0);
    EXPECT_EQ(platform::host::QueryGraphicsCounts().releasedHandleCalls, 0u);
}

INSTANTIATE_TEST_SUITE_P(Ways, ViewerExitTest,
                         ::testing::Values(ExitCase{"F3", [](ViewerTest&, HWND) { automation::PressKey(VK_F3); }},
                                           ExitCase{"ExitMenu",
                                                    [](ViewerTest&, HWND) {
                                                        automation::PressKey(VK_F10);
                                                        automation::PressChar(U'x');
                                                        automation::PressChar(U'x');
                                                    }},
                                           ExitCase{"NativeClose",
                                                    [](ViewerTest&, HWND frame) { automation::CloseNative(frame); }}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(ViewerTest, ExitWhileALargeFileDecodesStopsTheDecoderFirst) {
    dir_.Write("LARGE.GIF", PictureFile(4000, 3000));
    Start();
    Press(VK_NEWLINE);
    ChooseFromFileMenu(U'o');
    automation::PressKey(VK_TAB);
    automation::TypeText("L");
    automation::PressKey(VK_NEWLINE);
    // F3 comes right after the hand-over, while the decoder is in the file.
    automation::PressKey(VK_F3);
    EXPECT_EQ(automation::WaitForExit(), 0);
    // A decoder left running would go on drawing with the released bitmaps
    // and presentation spaces until its file ends, then park again.
    constexpr TID kDecoder = 2;  // the program's only _beginthread
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (platform::host::QueryThreadStatus(kDecoder) == platform::host::ThreadStatus::running &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_NE(platform::host::QueryThreadStatus(kDecoder), platform::host::ThreadStatus::running);
    EXPECT_EQ(platform::host::QueryGraphicsCounts().releasedHandleCalls, 0u);
}

TEST_F(ViewerTest, WithoutADecoderThreadOpenIsDisabledWheneverTheFileMenuOpens) {
    platform::host::SetThreadStartsFail(true);
    Start();
    Press(VK_NEWLINE);
    for (int i = 0; i < 2; ++i) {
        automation::PressKey(VK_F10);
        automation::PressChar(U'f');
        automation::WaitIdle();
        EXPECT_TRUE(ItemDisabled(401));
        // Open cannot be chosen; About can.
        automation::PressChar(U'o');
        automation::WaitIdle();
        EXPECT_EQ(Front(), 0u);
        automation::PressChar(U'b');
        automation::WaitIdle();
        ASSERT_NE(Front(), 0u);
        Press(VK_NEWLINE);
    }
    automation::PressKey(VK_F3);
    EXPECT_EQ(automation::WaitForExit(), 0);
}

struct TitleCase {
    const char* name;
    std::string path;
    std::string title;
};

void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.name; }

class TitleTest : public ::testing::TestWithParam<TitleCase> {};

// The title holds 79 characters: "KELVO - " and 71 of the path; a longer path
// keeps its end after "...", cut where a character starts.
TEST_P(TitleTest, ALongPathKeepsItsEndAfterThreeDots) {
    const TitleCase& c = GetParam();
    ASSERT_LT(c.path.size(), sizeof szGlobalFileName);
    strcpy(szGlobalFileName, c.path.c_str());
    sStatus = 1;
    UpdateTitle();
    EXPECT_EQ(std::string(Title), c.title);
    EXPECT_LT(strlen(Title), sizeof Title);
}

const std::string kEnd68 = "\\" + std::string(67, 'E');  // the 68 bytes kept after "..."

INSTANTIATE_TEST_SUITE_P(
    Cut, TitleTest,
    ::testing::Values(TitleCase{"Fits", "C:\\" + std::string(68, 'A'), "KELVO - C:\\" + std::string(68, 'A')},
                      TitleCase{"OneOver", "C:\\A" + std::string(68, 'B'), "KELVO - ..." + std::string(68, 'B')},
                      TitleCase{"OneOverWithAnEnd", "C:\\AB" + kEnd68, "KELVO - ..." + kEnd68},
                      TitleCase{"MuchLonger", "C:\\" + std::string(150, 'A') + kEnd68, "KELVO - ..." + kEnd68},
                      // "\xC3\xA9" (an e with an accent) would be split at the cut: the title starts after it.
                      TitleCase{"CharacterAtTheCut", "C:\\A\xC3\xA9" + std::string(67, 'B'),
                                "KELVO - ..." + std::string(67, 'B')},
                      TitleCase{"CharacterJustAfterTheCut", "C:\\AB\xC3\xA9" + std::string(66, 'B'),
                                "KELVO - ...\xC3\xA9" + std::string(66, 'B')}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kelvo::test
