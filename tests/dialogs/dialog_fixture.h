// Dialogs driven as a person would: a small program (an owner frame whose
// client runs WinDlgBox when asked) started on its own window thread through
// the automation API, a module with test templates built from every control
// kind, and a dialog procedure that logs what it gets.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

#include "platform.h"
#include "platform/host/automation.h"
#include "platform/host/dialogs.h"
#include "platform/host/module.h"
#include "platform/host/window.h"
#include "resources/resources.h"

namespace kelvo::test {

namespace automation = platform::automation;

inline constexpr USHORT kAllKinds = 10;   // a template with every control kind
inline constexpr USHORT kNoDefault = 11;  // the same without a BS_DEFAULT button
inline constexpr USHORT kBadItem = 12;    // an item of a class nobody registered
inline constexpr USHORT kText = 21;
inline constexpr USHORT kIcon = 22;
inline constexpr USHORT kRule = 23;
inline constexpr USHORT kList = 30;
inline constexpr USHORT kHelp = 40;
inline constexpr USHORT kRunDialog = WM_USER + 1;  // to the client: mp1 the template id
inline constexpr USHORT kPing = WM_USER + 2;       // to the client: counted

// Every control kind; only the Ok button's style differs between the two templates.
inline std::array<DLGITEMDEF, 7> Items(ULONG okStyle) {
    constexpr ULONG button = BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP | WS_VISIBLE;
    return {{
        {WC_STATIC, kText, "Name of the file:", 6, 100, 90, 8, SS_TEXT | WS_GROUP | WS_VISIBLE},
        {WC_STATIC, kIcon, "#1", 150, 84, 22, 22, SS_ICON | WS_GROUP | WS_VISIBLE},
        {WC_STATIC, kRule, "", 6, 76, 188, 2, SS_FGNDRECT | WS_GROUP | WS_VISIBLE},
        {WC_LISTBOX, kList, "", 6, 24, 100, 48, WS_TABSTOP | WS_GROUP | WS_VISIBLE},
        {WC_BUTTON, DID_OK, "OK", 120, 52, 38, 12, okStyle | button},
        {WC_BUTTON, DID_CANCEL, "Cancel", 120, 36, 38, 12, button},
        {WC_BUTTON, kHelp, "Help", 120, 20, 38, 12, BS_HELP | button},
    }};
}

inline const MODULEDEF& TestModule() {
    static const auto all = Items(BS_DEFAULT);
    static const auto noDefault = Items(0);
    constexpr ULONG frame = WS_VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS | FS_DLGBORDER | FS_NOBYTEALIGN;
    static const DLGTEMPLATEDEF allKinds{850, WC_FRAME, kAllKinds, 40, 60, 200, 112, frame, 0, "", 7, all.data()};
    static const DLGTEMPLATEDEF withoutDefault{850, WC_FRAME, kNoDefault, 40, 60, 200, 112, frame, 0, "", 7, noDefault.data()};
    static const DLGITEMDEF bad[] = {{WC_STATIC, 1, "fine", 6, 6, 40, 8, SS_TEXT | WS_VISIBLE},
                                     {"NOSUCHCLASS", 2, "", 6, 20, 40, 8, WS_VISIBLE}};
    static const DLGTEMPLATEDEF badItem{850, WC_FRAME, kBadItem, 40, 60, 100, 50, frame, 0, "", 2, bad};
    static const RESOURCEDEF resources[] = {
        {RT_DIALOG, kAllKinds, &allKinds, sizeof allKinds},
        {RT_DIALOG, kNoDefault, &withoutDefault, sizeof withoutDefault},
        {RT_DIALOG, kBadItem, &badItem, sizeof badItem},
        {RT_POINTER, 1, IconResource.data(), ICON_RESOURCE_SIZE},
        {RT_DIALOG, 100, &OpenDialog, sizeof OpenDialog},
        {RT_DIALOG, 200, &InfoDialog, sizeof InfoDialog},
        {RT_DIALOG, 300, &AboutDialog, sizeof AboutDialog},
    };
    static const MODULEDEF module{"DLGTEST", 7, resources, 0, nullptr};
    return module;
}

struct Seen {
    USHORT msg;
    MPARAM mp1;
    MPARAM mp2;
};

// What the dialog procedure saw, and what the program learnt; shared between
// the window thread and the test.
struct Shared {
    std::mutex mutex;
    std::vector<Seen> seen;
    bool itemsAtInit = false;
    bool visibleAtInit = true;
    HWND proposedFocus = 0;
    std::atomic<HWND> frame{0};
    std::atomic<HWND> client{0};
    std::atomic<int> result{-1};
    std::atomic<int> dialogsRun{0};
    std::atomic<int> pings{0};
};

inline Shared& State() {
    static Shared shared;
    return shared;
}

// Back to what a fresh process holds, for the next case's program.
inline void ResetState() {
    Shared& state = State();
    {
        std::lock_guard lock(state.mutex);
        state.seen.clear();
        state.itemsAtInit = false;
        state.visibleAtInit = true;
        state.proposedFocus = 0;
    }
    state.frame = 0;
    state.client = 0;
    state.result = -1;
    state.dialogsRun = 0;
    state.pings = 0;
}

inline std::vector<USHORT> MessagesSeen(std::initializer_list<USHORT> kinds) {
    std::lock_guard lock(State().mutex);
    std::vector<USHORT> out;
    for (const Seen& s : State().seen) {
        for (USHORT k : kinds) {
            if (s.msg == k) out.push_back(s.msg);
        }
    }
    return out;
}

inline std::vector<Seen> SeenOf(USHORT msg) {
    std::lock_guard lock(State().mutex);
    std::vector<Seen> out;
    for (const Seen& s : State().seen) {
        if (s.msg == msg) out.push_back(s);
    }
    return out;
}

inline void ClearSeen() {
    std::lock_guard lock(State().mutex);
    State().seen.clear();
}

// Ok ends the dialog with 7, Cancel with 8; WM_INITDLG fills the list.
inline MRESULT TestDlgProc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    {
        std::lock_guard lock(State().mutex);
        State().seen.push_back({msg, mp1, mp2});
    }
    switch (msg) {
        case WM_INITDLG: {
            bool all = true;
            for (USHORT id : {kText, kIcon, kRule, kList, USHORT{DID_OK}, USHORT{DID_CANCEL}, kHelp}) {
                all = all && WinWindowFromID(hwnd, id) != 0;
            }
            {
                std::lock_guard lock(State().mutex);
                State().itemsAtInit = all;
                State().visibleAtInit = WinIsWindowVisible(hwnd) != FALSE;
                State().proposedFocus = HWNDFROMMP(mp1);
            }
            for (const char* name : {"[..]", "PICTURES", "Alpha.gif", "beta.GIF", "Zebra.gif", "cat.gif", "dog.gif"}) {
                WinSendDlgItemMsg(hwnd, kList, LM_INSERTITEM, MPFROMSHORT(LIT_SORTASCENDING), MPFROMP(name));
            }
            return FALSE;
        }
        case WM_COMMAND:
            if (SHORT1FROMMP(mp1) == DID_OK) WinDismissDlg(hwnd, 7);
            if (SHORT1FROMMP(mp1) == DID_CANCEL) WinDismissDlg(hwnd, 8);
            return WinDefDlgProc(hwnd, msg, mp1, mp2);
        default:
            return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}

inline MRESULT ClientProc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    if (msg == kRunDialog) {
        ++State().dialogsRun;
        State().result = WinDlgBox(HWND_DESKTOP, hwnd, TestDlgProc, 0, SHORT1FROMMP(mp1), nullptr);
        return 0;
    }
    if (msg == kPing) ++State().pings;
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

inline int Program(int, char**) {
    const HAB hab = WinInitialize(0);
    const HMQ hmq = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "DLGOWNER", ClientProc, CS_SIZEREDRAW, 0);
    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_SHELLPOSITION;
    HWND client = 0;
    const HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "DLGOWNER", "Owner", 0, 0, 0, &client);
    State().client = client;
    State().frame = frame;
    WinSetFocus(HWND_DESKTOP, client);
    QMSG qmsg;
    while (WinGetMsg(hab, &qmsg, 0, 0, 0)) WinDispatchMsg(hab, &qmsg);
    WinDestroyWindow(frame);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return 0;
}

// The first window of the class (empty: any) and id under `parent` (0: anywhere).
inline HWND Find(const char* className, std::optional<USHORT> id, HWND parent = 0) {
    automation::WindowQuery query;
    if (*className != '\0') query.className = className;
    query.id = id;
    query.parent = parent;
    return automation::FindWindow(query);
}

class DialogTest : public testing::Test {
protected:
    void SetUp() override {
        ResetState();
        platform::host::ClearReports();
        platform::host::SetProgramModule(&TestModule());
        platform::host::SetMessageBoxMode(platform::host::MessageBoxMode::OnScreen);
        ASSERT_TRUE(automation::StartProgram(Program));
        automation::WaitIdle();
        client = State().client;
        frame = State().frame;
    }

    // The program ends with its case, whatever dialog or box is still up.
    void TearDown() override {
        if (frame == 0 || automation::HasExited()) return;
        WinPostMsg(frame, WM_QUIT, 0, 0);
        automation::WaitForExit();
    }

    // Opens the dialog from the client, as the program's menu command would.
    void Open(USHORT id = kAllKinds) {
        WinPostMsg(client, kRunDialog, MPFROMSHORT(id), 0);
        automation::WaitIdle();
        dialog = Find("#FRAME", id);
        ASSERT_NE(dialog, 0u);
    }

    HWND Item(USHORT id) { return Find("", id, dialog); }

    void Press(USHORT key, automation::Modifiers modifiers = {}) {
        automation::PressKey(key, modifiers);
        automation::WaitIdle();
    }

    HWND client = 0;
    HWND frame = 0;
    HWND dialog = 0;
};

}  // namespace kelvo::test
