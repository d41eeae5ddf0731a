// The interface driver against the real App: a probe window with a button, a
// slider and a text field, driven by window and label.
#include "tests/ui/ui_driver.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "stb_image.h"

using ui_test::AppSession;
using ui_test::UiDriver;

namespace {

// The widgets write straight into these fields, so a test reads the effect of its input here once
// the frames have run.
struct Probe {
    int presses = 0;
    float amount = 0.0f;
    char name[64] = "";
    void draw() {
        ImGui::SetNextWindowPos({400, 200});
        ImGui::SetNextWindowSize({400, 300});
        // ImGui takes the window's identity from "###probe" alone, while the driver also finds it
        // as "Probe".
        ImGui::Begin("Probe###probe");
        if (ImGui::Button("Press me##press")) ++presses;
        ImGui::SetNextItemWidth(300);
        ImGui::SliderFloat("Amount", &amount, 0.0f, 1.0f);
        ImGui::InputText("Name", name, sizeof name);
        ImGui::End();
    }
};

// Member order matters: the driver needs the App that the session has started, and being declared
// last it is destroyed first, unhooking itself before the session shuts the App down.
class UiDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.started);
        session.app.extraInterface = [this] { probe.draw(); };
        // The probe's items can be found only after a frame has drawn them.
        driver.step(2);
    }
    AppSession session;
    Probe probe;
    UiDriver driver{session.app};
};

}  // namespace

TEST_F(UiDriverTest, FindsItemsByWindowAndVisibleOrFullLabel) {
    EXPECT_NE(driver.find("Probe", "Press me"), nullptr) << driver.listItems();
    EXPECT_NE(driver.find("Probe###probe", "Press me##press"), nullptr);
    EXPECT_NE(driver.find("", "Amount"), nullptr);
    // The label exists, but the window filter rejects it.
    EXPECT_EQ(driver.find("Other", "Amount"), nullptr);
    EXPECT_EQ(driver.find("Probe", "Missing"), nullptr);
    const auto* button = driver.find("Probe", "Press me");
    ASSERT_NE(button, nullptr);
    EXPECT_GE(button->x0, 400.0f);
    EXPECT_GE(button->y0, 200.0f);
}

TEST_F(UiDriverTest, ClicksDragsAndTypes) {
    ASSERT_TRUE(driver.click("Probe", "Press me"));
    ASSERT_TRUE(driver.click("Probe", "Press me"));
    EXPECT_EQ(probe.presses, 2);

    // The slider's rectangle excludes its label; dragging right raises the value.
    const float before = probe.amount;
    // Pressing at the centre sets about 0.5, and 120 of the slider's 300 pixels add about 0.4
    // more.
    ASSERT_TRUE(driver.drag("Probe", "Amount", {120, 0}));
    EXPECT_GT(probe.amount, before + 0.2f);

    // The click gives the field keyboard focus, without which the typed text would not reach it.
    ASSERT_TRUE(driver.click("Probe", "Name"));
    driver.type("Kodak 5219");
    driver.pressKey(ImGuiKey_Enter);
    EXPECT_STREQ(probe.name, "Kodak 5219");
}

TEST_F(UiDriverTest, SavesAScreenshotOfTheWindow) {
    test_support::TempFolder t;
    const auto png = t.file("shot.png");
    ASSERT_TRUE(driver.saveScreenshot(png));
    int w = 0, h = 0, n = 0;
    // Asking for 4 channels fixes the pixel size that the offset below counts on.
    unsigned char* px = stbi_load(png.c_str(), &w, &h, &n, 4);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(w, 1600);
    EXPECT_EQ(h, 900);
    // Inside the probe window the theme's window background (grey 22) shows.
    const unsigned char* inside = px + (450 * w + 780) * 4;
    EXPECT_EQ(inside[0], 22);
    EXPECT_EQ(inside[2], 22);
    stbi_image_free(px);
}
