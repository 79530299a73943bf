// The application's title: the title of the application, shown by the boxes
// that have no caption of their own, and never appended to the captions of
// the windows (Qt appends an application display name to every window
// caption on X11, so the program sets none).
#include "app/Program.h"
#include "app/UnitMessage.h"
#include "platform/ui/TestHooks.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QWidget>

namespace {

TEST(ProgramTitle, IsTheApplicationsAndNotPartOfWindowCaptions) {
    const String saved = Application->Title();
    SetApplicationTitle();
    EXPECT_EQ(Application->Title(), QStringLiteral("Компарирование TZ651КС"));
    EXPECT_FALSE(QGuiApplication::applicationDisplayName().contains(ProgramTitle));

    TestHooks::TMessageBoxRecorder boxes;
    ShowMessage(QStringLiteral("Готово"));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Caption, ProgramTitle);

    auto* message = TCustomForm::Create<TFormMessage>(nullptr);
    message->Show();
    EXPECT_EQ(message->View()->windowTitle(), QStringLiteral("Ошибка!"));
    delete message;
    Application->SetTitle(saved);
}

}  // namespace
