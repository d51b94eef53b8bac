/*
 * Turns one press into at most one crawl: the widgets' state is copied into plain values, and
 * `start_crawl` runs only if `read_start_press` makes options of them.
 */
#include "gui/start_button.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>

#include "window/start_press.h"

void start_download(const QLineEdit& user_id_entry, const QLineEdit& max_pages_entry, const QCheckBox& sync_check,
                    const QSpinBox& jobs_box, LogView* text_widget, const CrawlStarter& start_crawl) {
    const PressInputs inputs{user_id_entry.text().toStdString(), max_pages_entry.text().toStdString(),
                             sync_check.isChecked(), jobs_box.value()};
    if (auto options = read_start_press(inputs, text_widget)) start_crawl(std::move(*options));
}
