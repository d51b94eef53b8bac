// Where the 设置 dialog's controls go: inside the dialog and clear of each other in the fonts
// people have, each as wide as its text, lined up beside the labels, in Tab order from the top.

#include "win32gui/settings_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/font_measure.h"
#include "window/settings_form.h"
#include "window/settings_measures.h"

namespace {

SettingsLayoutInput measured(int dpi, const Font& font) {
    SettingsLayoutInput in;
    in.dpi = dpi;
    in.text_height = font.height;
    in.avg_char_width = font.latin;
    in.check_width = scale(13, dpi);
    in.spin_width = scale(17, dpi);
    in.edge = scale(2, dpi);
    measure_settings_texts(in, [&](const char* text) { return measure(text, font); });
    return in;
}

// The controls in Tab order, the labels among them where they stand.
std::vector<std::pair<const char*, Rect>> controls(const SettingsLayout& l) {
    return {{"save_folder_label", l.save_folder_label}, {"save_folder_entry", l.save_folder_entry},
            {"save_folder_browse", l.save_folder_browse}, {"save_folder_preview", l.save_folder_preview},
            {"cookie_label", l.cookie_label}, {"paste_radio", l.paste_radio}, {"file_radio", l.file_radio},
            {"firefox_radio", l.firefox_radio}, {"paste_box", l.paste_box}, {"paste_status", l.paste_status},
            {"cookies_file_entry", l.cookies_file_entry}, {"cookies_file_browse", l.cookies_file_browse},
            {"firefox_list", l.firefox_list}, {"interval_label", l.interval_label}, {"interval_box", l.interval_box},
            {"jobs_label", l.jobs_label}, {"jobs_box", l.jobs_box}, {"retries_label", l.retries_label},
            {"retries_box", l.retries_box}, {"sidecars_label", l.sidecars_label}, {"info_check", l.info_check},
            {"cover_check", l.cover_check}, {"nfo_check", l.nfo_check}, {"save_btn", l.save_btn},
            {"check_login_btn", l.check_login_btn}, {"cancel_btn", l.cancel_btn}, {"outcome", l.outcome}};
}

bool overlap(const Rect& a, const Rect& b) {
    return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

void expect_room(const SettingsLayoutInput& in, const SettingsLayout& l) {
    const auto all = controls(l);
    for (std::size_t i = 0; i < all.size(); ++i) {
        const auto& [name, r] = all[i];
        SCOPED_TRACE(name);
        EXPECT_GT(r.width, 0);
        EXPECT_GT(r.height, 0);
        EXPECT_GE(r.x, scale(10, in.dpi));
        EXPECT_GE(r.y, scale(10, in.dpi));
        EXPECT_LE(r.right(), l.width - scale(10, in.dpi));
        EXPECT_LE(r.bottom(), l.height - scale(10, in.dpi));
        for (std::size_t j = i + 1; j < all.size(); ++j) EXPECT_FALSE(overlap(r, all[j].second)) << all[j].first;
        // Tab goes down the dialog: nothing later in the order stands above a control's line.
        for (std::size_t j = i + 1; j < all.size(); ++j) EXPECT_LT(r.y, all[j].second.bottom()) << all[j].first;
    }
    const int padding = scale(12, in.dpi);  // a button's frame and a margin either side of its text
    for (const auto& [button, text] : {std::pair{l.save_folder_browse, in.browse_text},
                                       {l.cookies_file_browse, in.browse_text}, {l.save_btn, in.save_text},
                                       {l.check_login_btn, in.check_login_text}, {l.cancel_btn, in.cancel_text}}) {
        EXPECT_GE(button.width, text + padding);
        EXPECT_GE(button.height, in.text_height + scale(6, in.dpi));
    }
    for (const auto& [box, text] : {std::pair{l.paste_radio, in.paste_text}, {l.file_radio, in.file_text},
                                    {l.firefox_radio, in.firefox_text}, {l.info_check, in.info_text},
                                    {l.cover_check, in.cover_text}, {l.nfo_check, in.nfo_text}}) {
        EXPECT_GE(box.width, in.check_width + text);
    }
    for (const auto& [label, text] : {std::pair{l.save_folder_label, in.save_folder_label},
                                      {l.cookie_label, in.cookie_label}, {l.interval_label, in.interval_label},
                                      {l.jobs_label, in.jobs_label}, {l.retries_label, in.retries_label},
                                      {l.sidecars_label, in.sidecars_label}}) {
        EXPECT_GE(label.width, text);
        EXPECT_GE(label.height, in.text_height);
    }
    EXPECT_GE(l.firefox_list.width, in.firefox_widest + in.spin_width);
    EXPECT_GE(l.outcome.width, in.checking_text);
    // The measures both windows give the entries and the box, in the dialog's font; the numbers
    // with their arrows.
    EXPECT_GE(l.save_folder_entry.width, SETTINGS_FOLDER_CHARS * in.avg_char_width);
    EXPECT_GE(l.cookies_file_entry.width, SETTINGS_FILE_CHARS * in.avg_char_width);
    EXPECT_GE(l.paste_box.width, PASTE_BOX_CHARS * in.avg_char_width);
    EXPECT_EQ(l.paste_box.height, PASTE_BOX_LINES * in.text_height + 2 * in.edge);
    EXPECT_GE(l.interval_box.width, 6 * in.avg_char_width + in.spin_width);
    EXPECT_GE(l.jobs_box.width, 3 * in.avg_char_width + in.spin_width);
    EXPECT_GE(l.retries_box.width, 3 * in.avg_char_width + in.spin_width);
}

// Tahoma, a Chinese system's UI font and a wide CJK font, at 100 % and 150 %: every control
// inside the dialog and clear of the others; the lines beside the labels begin on one edge,
// the entries end with their 浏览… on the dialog's right edge.
TEST(SettingsLayout, EveryControlFitsInTheFontsPeopleHave) {
    const struct {
        const char* name;
        int dpi;
        Font font;
    } cases[] = {
        {"Tahoma, 100 %", 96, {13, 11, 5}},
        {"a Chinese system's UI font, 100 %", 96, {16, 12, 7}},
        {"a Chinese system's UI font, 150 %", 144, {24, 18, 10}},
        {"a wide CJK font and larger text, 100 %", 96, {21, 16, 9}},
        {"a wide CJK font and larger text, 150 %", 144, {32, 24, 13}},
        {"ideographs of 20 pixels, Latin letters of 20, 150 %", 144, {28, 20, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SettingsLayoutInput in = measured(c.dpi, c.font);
        const SettingsLayout l = compute_settings_layout(in);
        expect_room(in, l);
        for (const Rect& r : {l.save_folder_entry, l.save_folder_preview, l.paste_radio, l.paste_box, l.paste_status,
                              l.cookies_file_entry, l.firefox_list, l.interval_box, l.info_check})
            EXPECT_EQ(r.x, l.save_folder_entry.x);
        EXPECT_EQ(l.save_folder_browse.right(), l.cookies_file_browse.right());
        EXPECT_EQ(l.save_folder_browse.right(), l.width - scale(10, c.dpi));
        EXPECT_EQ(l.paste_box.right(), l.save_folder_browse.right());
        EXPECT_EQ(l.outcome.right(), l.save_folder_browse.right());
        EXPECT_EQ(l.save_btn.x, l.save_folder_label.x);
        // Each label on its line, centred with the control beside it.
        for (const auto& [label, control] : {std::pair{l.save_folder_label, l.save_folder_entry},
                                             {l.cookie_label, l.paste_radio}, {l.interval_label, l.interval_box},
                                             {l.jobs_label, l.jobs_box}, {l.sidecars_label, l.info_check}})
            EXPECT_NEAR(label.y * 2 + label.height, control.y * 2 + control.height, 1);
    }
}

// A longer text widens the dialog by as much as it needs, and the rest keeps its place.
TEST(SettingsLayout, ALongerTextWidensTheDialog) {
    const SettingsLayoutInput base = measured(96, {16, 12, 7});
    const SettingsLayout before = compute_settings_layout(base);
    const struct {
        const char* name;
        int SettingsLayoutInput::*text;
        int width;
    } cases[] = {
        {"a long Firefox profile name", &SettingsLayoutInput::firefox_widest, 900},
        {"a long label", &SettingsLayoutInput::interval_label, 400},
        {"a long check box text", &SettingsLayoutInput::nfo_text, 900},
        {"a long 检查登录", &SettingsLayoutInput::check_login_text, 900},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsLayoutInput in = base;
        in.*c.text = c.width;
        const SettingsLayout l = compute_settings_layout(in);
        EXPECT_GT(l.width, before.width);
        EXPECT_EQ(l.height, before.height);
        expect_room(in, l);
    }
}

// Every measure grows with the DPI: at 150 % the dialog is half as large again, give or take
// the pixels each part rounds on its own.
TEST(SettingsLayout, ScalesWithTheDpi) {
    const Font at_96{16, 12, 7};
    const Font at_144{24, 18, 11};
    const SettingsLayout small = compute_settings_layout(measured(96, at_96));
    const SettingsLayout large = compute_settings_layout(measured(144, at_144));
    EXPECT_NEAR(large.width, small.width * 1.5, 0.03 * large.width);
    EXPECT_NEAR(large.height, small.height * 1.5, 0.03 * large.height);
    EXPECT_NEAR(large.paste_box.y, small.paste_box.y * 1.5, 4);
}

}  // namespace
