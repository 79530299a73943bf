#pragma once
// A fresh form for every test of a window-layer feature; the form and the
// events it leaves behind are gone before the next test starts.

#include "platform/ui/Forms.h"
#include "platform/ui/TestHooks.h"

#include <gtest/gtest.h>

class TFormFixture : public ::testing::Test {
protected:
    explicit TFormFixture(int width = 400, int height = 300) : FormWidth(width), FormHeight(height) {}
    void SetUp() override {
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, FormWidth, FormHeight);
    }
    void TearDown() override {
        delete Form;
        TestHooks::ProcessEvents();
    }
    int FormWidth, FormHeight;
    TForm* Form = nullptr;
};
