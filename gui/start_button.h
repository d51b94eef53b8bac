#pragma once

#include <functional>

#include "crawl/session.h"

class LogView;
class QCheckBox;
class QLineEdit;
class QSpinBox;

// How an accepted press starts its crawl: the window hands the options to its crawl
// registry; tests pass a recorder to see exactly what a press asked for.
using CrawlStarter = std::function<void(CrawlOptions options)>;

// The start button's action, on the window's thread: reads both entries, reports input
// problems to `text_widget` (and, like every log line, to standard output and the log file),
// and asks `start_crawl` for one crawl with the user id, the page limit, the log view and the
// current state of the check box and the number box. Returns at once; the entries keep their
// text.
void start_download(const QLineEdit& user_id_entry, const QLineEdit& max_pages_entry, const QCheckBox& sync_check,
                    const QSpinBox& jobs_box, LogView* text_widget, const CrawlStarter& start_crawl);
