// The page's side of the loading screen (page_loader.js draws it, the game ends it). Linked with
// --js-library.
mergeInto(LibraryManager.library, {
  tg_js_loading_end: function() {
    if (window.tgLoading) window.tgLoading.end();
  },
  tg_js_loading_problem: function(whyPtr) {
    var why = UTF8ToString(whyPtr);
    if (window.tgLoading) window.tgLoading.problem(why);
    else console.error('truckgame: ' + why);
  },
});
