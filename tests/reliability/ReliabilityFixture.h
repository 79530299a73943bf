#pragma once
// The main window started over files the test has put in the program folder
// beforehand, and a look at what those files hold afterwards.

#include "tests/mainwin/MainWinFixture.h"

#include "archive/DataBase.h"

#include <QDir>
#include <QFile>

class StartOverFilesTest : public MainWindowTest {
protected:
    static String IniPath() { return SettingsFileName(); }
    static String DbPath() { return DataBaseFileName(); }

    static QByteArray Bytes(const String& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void Put(const String& file, const QByteArray& bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    // The window goes, and comes again over the files as they are now.
    void Restart() {
        Boxes.Boxes.clear();
        delete Main;
        Main = nullptr;
        FormMain = nullptr;
        delete FormInterface;
        FormInterface = nullptr;
        TestHooks::ProcessEvents();
        Main = TCustomForm::Create<TFormMain>(nullptr);
        FormMain = Main;
        Main->TimerUSBFind->SetEnabled(false);
        FormInterface = TCustomForm::Create<TFormInterface>(nullptr);
    }

    // The window's database let go, where it could be opened at all.
    void LetGoOfDataBase() {
        try {
            Main->DataBase().Close();
        } catch (const Exception&) {
        }
    }

    // The files of the first start: the window closed, its database let go.
    void FirstStartFiles() {
        ASSERT_TRUE(Main->CloseQuery());
        LetGoOfDataBase();
    }
};
