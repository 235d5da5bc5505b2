/*
 * Forwards both loading-screen calls to the page's script and keeps no state here.
 */
#include "web/browser_loading.h"

// browser_app.js
extern "C" {
void tg_js_loading_end();
void tg_js_loading_problem(const char* why);
}

namespace tg {

void end_loading_screen() { tg_js_loading_end(); }

void show_page_problem(const std::string& why) { tg_js_loading_problem(why.c_str()); }

}  // namespace tg
