/*
 * Gives each test a fresh application, form and edit box, and removes them afterwards. The hooks
 * set in SetUp write into members of the fixture, so TearDown must unhook them before the fixture
 * goes away. A derived fixture that overrides either method has to call the base one.
 */
#pragma once
// An offscreen application on a driven clock with a transcript of boxes and windows, and a
// form to put controls on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "desktop/quorstack.hpp"
#include "desktop/stdctrls.hpp"
#include "plat/clock.hpp"

namespace controls_test {

class Offscreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the first call to Application(), so that Qt finds the platform choice when it
        // starts.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        plat::set_clock(&clock);
        dsk::SetTranscript([this](const std::string& line) { transcript.push_back(line); });
        dsk::SetBeepRecorder([this] { ++beeps; });
        dsk::Application().SetTitle("Dienst");
        form = new dsk::TForm(&dsk::Application());
        form->SetClientSize(300, 200);
        other = new dsk::TEdit(form);
        other->SetName("Other");
        other->SetParent(form);
        other->SetBounds(150, 8, 100, 21);
    }
    void TearDown() override
    {
        // The application goes first, while the hooks and the clock it may still use are in place.
        dsk::FreeApplication();
        dsk::SetTranscript(nullptr);
        dsk::SetBeepRecorder(nullptr);
        plat::set_clock(nullptr);
    }
    template <typename T>
    T* Place(T* c, int x, int y, int w, int h)
    {
        c->SetParent(form);
        c->SetBounds(x, y, w, h);
        return c;
    }
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> out;
        for (const std::string& l : transcript)
            if (l.rfind("box ", 0) == 0)
                out.push_back(l);
        return out;
    }

    plat::ManualClock clock;
    std::vector<std::string> transcript;
    int beeps = 0;
    dsk::TForm* form = nullptr;
    dsk::TEdit* other = nullptr;
};

} // namespace controls_test
