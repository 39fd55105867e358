// Message boxes without a user: one line on stderr, the default button, or
// the handler that a host installs.
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/MessageBox.h"

namespace {

// Checks message boxes that nobody can click, first without and then with a handler of the host.
// Without one, the text goes to stderr as one line and the answer is the default button of the box
// type. An installed handler replaces both the line and the answer. In the table a line break in
// the text becomes a space, and a null or empty caption drops the prefix with its colon.
TEST(MessageBox, StderrLineAnswersTheDefaultButton) {
  struct {
    const wchar_t* text;
    const wchar_t* caption;
    UINT type;
    const char* line;
    int answer;
  } cases[] = {
      {L"ini文件分配内存错！\n[12]字节", L"提示！", MB_OK | MB_ICONEXCLAMATION, "提示！: ini文件分配内存错！ [12]字节\n", IDOK},
      {L"无法启动EXCEL！", nullptr, MB_ICONERROR, "无法启动EXCEL！\n", IDOK},
      {L"Save?", L"", MB_YESNO | MB_DEFBUTTON2, "Save?\n", IDNO},
      {nullptr, L"Caption", MB_OK, "Caption: \n", IDOK},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStderr();
    const int answer = MessageBoxW(nullptr, c.text, c.caption, c.type);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    EXPECT_EQ(answer, c.answer);
  }
}

TEST(MessageBox, DefaultButtons) {
  // The button set and the default position together choose the answer; a position beyond the last
  // button falls back to the first, as for the fourth of Retry and Cancel.
  struct {
    UINT type;
    int answer;
  } cases[] = {
      {MB_OK, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_OKCANCEL | MB_DEFBUTTON3, IDOK},  // no third button: the first
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
      {MB_YESNOCANCEL, IDYES},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
      {MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL, IDYES},
      {MB_RETRYCANCEL | MB_DEFBUTTON4, IDRETRY},
      {MB_CANCELTRYCONTINUE | MB_DEFBUTTON2, IDTRYAGAIN},
      {0x0000000Fu, IDOK},  // an unknown button set
  };
  for (const auto& c : cases) EXPECT_EQ(zeqx::DefaultMessageBoxButton(c.type), c.answer) << std::hex << c.type;
}

TEST(MessageBox, InstalledHandlerTakesOver) {
  std::wstring seen;
  UINT seenType = 0;
  zeqx::SetMessageBoxHandler([&](const wchar_t* text, const wchar_t* caption, UINT type) {
    seen = std::wstring(caption ? caption : L"(none)") + L"|" + text;
    seenType = type;
    return IDNO;
  });
  testing::internal::CaptureStderr();
  // The default button would be IDYES, so IDNO can come from the handler alone.
  EXPECT_EQ(MessageBoxW(nullptr, L"Delete?", nullptr, MB_YESNO | MB_TASKMODAL), IDNO);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(seen, L"(none)|Delete?");
  // The handler gets the whole type, with the modality flag still in it.
  EXPECT_EQ(seenType, MB_YESNO | MB_TASKMODAL);

  // Putting the previous handler back restores stderr.
  EXPECT_TRUE(static_cast<bool>(zeqx::SetMessageBoxHandler(nullptr)));
  // The handler that was taken out referred to local variables, so it must not outlive this test.
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBoxW(nullptr, L"back", nullptr, MB_OK), IDOK);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "back\n");
}

}  // namespace
