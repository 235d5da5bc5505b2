/*
 * Registers QA commands that steer the simulated advert network and check what it shows and what
 * analytics were sent. Each command reads its arguments when it is prepared, so a wrong word or
 * count fails before its action runs, and the returned action captures only the parsed values.
 * Checks on adverts combine two sources: the gateway's own slots tell what is held and ready, and
 * the session's network tells what is on screen. Fill settings are kept as state of the QA
 * context, and a launch hook writes them into each new network's configuration.
 */
#include "qa/qa_ads_commands.h"

#include <array>
#include <optional>

#include <fmt/format.h>

#include "qa/qa_errors.h"
#include "services/ads_manager.h"
#include "session/game_session.h"

namespace tg {

namespace {

// In the order of AdFormat.
std::size_t read_format(const QaArgs& a, std::size_t i) {
    // The index returned is cast straight to AdFormat and also indexes the fill array, so the
    // order of these words has to follow the enum.
    return a.choice(i, {"banner", "interstitial", "rewarded", "rewarded-interstitial", "app-open"});
}
enum class Want { Shown, Hidden, Loaded, Empty };
// Indexed by Want when a failure is worded, and the choices of expect-ad are cast to Want, so all
// three lists must keep the same order.
constexpr const char* kStates[] = {"shown", "hidden", "loaded", "empty"};

// Fill settings outlive a relaunch, which builds a fresh network from assets/ads.json.
struct FillOverrides {
    // An entry without a value means the script never set that format, which leaves the network's
    // own setting alone.
    std::array<std::optional<bool>, kAdFormatCount> fill;
    // Set once the launch hook is registered, so that repeated set-ads commands do not add a hook
    // each.
    bool hooked = false;
};

AdsManager& gateway(QaContext& qa) {
    AdsManager* g = AdsManager::instance.get();
    // Ends the command by throwing, so the dereference below is reached only with a live gateway.
    if (!g) qa.cannot_run("no advert gateway is live");
    return *g;
}

struct Held {
    bool held = false;       // the gateway holds a view or an advert here
    bool ready = false;      // loaded and able to show
    bool on_screen = false;
};

std::string describe(const Held& h) {
    // On screen is tested first because an advert can be up while its slot holds nothing.
    if (h.on_screen) return "shown";
    if (!h.held) return "empty";
    return h.ready ? "loaded, not on screen" : "held but not ready, not on screen";
}

bool matches(Want want, const Held& h) {
    switch (want) {
        case Want::Shown: return h.on_screen;
        // Hidden asks only about the screen: an empty slot passes as well as a loaded advert that
        // is not showing.
        case Want::Hidden: return !h.on_screen;
        // Loaded does not look at the screen, so a ready banner passes whether or not it is
        // visible.
        case Want::Loaded: return h.held && h.ready;
        case Want::Empty: return !h.held;
    }
    return false;
}

// `slot` indexes the gateway's arrays unchecked; callers pass a loop index or a slot already
// tested when the command was prepared. An empty slot gives all three flags false.
Held banner_slot(QaContext& qa, AdsManager& g, int slot) {
    Held h;
    if (auto& v = g.bannerViews[slot]) {
        h.held = true;
        h.ready = g.bannerLoaded[slot];
        h.on_screen = qa.session().ads().on_screen(*v);
    }
    return h;
}

// Serves every full-screen format, since they share the FullScreenAd base; a null pointer reads as
// an empty slot.
Held full_screen(QaContext& qa, const std::shared_ptr<FullScreenAd>& ad) {
    Held h;
    if (ad) {
        h.held = true;
        h.ready = ad->can_show();
        h.on_screen = qa.session().ads().on_screen(*ad);
    }
    return h;
}

// Without a slot: any of them for held and ready, and any advert of the format on screen.
Held any_of(const std::vector<Held>& all, bool on_screen) {
    Held h;
    for (auto& x : all) {
        // Joined with "or", so without a slot "loaded" needs one ready advert, while "empty" needs
        // every slot to be empty.
        h.held |= x.held;
        h.ready |= x.held && x.ready;
    }
    h.on_screen = on_screen;
    return h;
}

// Builds two things side by side: `h`, which decides the check, and `got`, which tells the
// script's author what was found. With a slot only that slot counts; without one the whole format
// does.
void check_ad(QaContext& qa, AdFormat format, Want want, std::optional<int> slot) {
    AdsManager& g = gateway(qa);
    const FullScreenAd* up = qa.session().ads().shown();
    // `up` is null when no full-screen advert is showing, so the format is asked for only after
    // that test.
    bool format_up = up && up->format() == format;
    std::string what = ad_format_name(format);
    Held h;
    std::string got;
    switch (format) {
        case AdFormat::Banner:
            if (slot) {
                h = banner_slot(qa, g, *slot);
                what += std::string(" ") + AdsManager::slot_name(*slot);
            } else {
                std::vector<Held> all;
                for (int i = 0; i < AdsManager::kSlotCount; ++i) {
                    all.push_back(banner_slot(qa, g, i));
                    // Only held banner slots are listed, so the message stays short; with none
                    // held, `got` remains empty and is filled in below.
                    if (all.back().held)
                        qa_append(got, fmt::format("{} {}", AdsManager::slot_name(i), describe(all.back())), "; ");
                }
                bool any_up = false;
                for (auto& x : all) any_up |= x.on_screen;
                h = any_of(all, any_up);
                if (got.empty()) got = "no banner views";
            }
            break;
        case AdFormat::Interstitial:
            if (slot) {
                h = full_screen(qa, g.interstitialAd[*slot]);
                what += fmt::format(" {}", *slot);
            } else {
                std::vector<Held> all;
                for (int i = 0; i < AdsManager::kInterstitialSlots; ++i) {
                    all.push_back(full_screen(qa, g.interstitialAd[i]));
                    qa_append(got, fmt::format("slot {} {}", i, describe(all.back())), "; ");
                }
                h = any_of(all, format_up);
                // The slot list alone may not name the advert on screen, so the message puts it
                // first: with two empty slots it reads "shown (slot 0 empty; slot 1 empty)".
                if (format_up) got = "shown (" + got + ")";
            }
            break;
        case AdFormat::Rewarded: h = full_screen(qa, g.videoAD); break;
        case AdFormat::RewardedInterstitial: h = full_screen(qa, g.rewardedInterstitialAD); break;
        case AdFormat::AppOpen: h = full_screen(qa, g.thisAppOpenAd); break;
    }
    // For the formats with a single advert this replaces the flag of the held object: any advert
    // of the format on screen counts, even one the gateway no longer holds.
    if (format != AdFormat::Banner && !slot) h.on_screen = format_up;
    // Reached with an empty text for a single slot or a single-advert format, where one
    // description is enough.
    if (got.empty()) got = describe(h);
    if (!matches(want, h)) qa.fail(fmt::format("{} {}", what, kStates[static_cast<int>(want)]), got);
}

// Writes just the formats the script has set, so after "set-ads banner fill off" the others keep
// what the network was configured with.
void apply_fills(GameSession& session, const FillOverrides& o) {
    for (int i = 0; i < kAdFormatCount; ++i)
        if (o.fill[i]) session.ads().config().fill[i] = *o.fill[i];
}

// Asks for a running game before touching the network; the commands that watch or close an advert
// go through here.
SimulatedAdNetwork& network(QaContext& qa) {
    if (!qa.session().running()) qa.cannot_run("the game is not running");
    return qa.session().ads();
}

}  // namespace

void add_ads_qa_commands(QaCommands& c) {
    c.add("set-ads", {"set-ads FORMAT fill on|off", [](const QaArgs& a) -> QaAction {
                          a.expect_count(3);
                          int format = static_cast<int>(read_format(a, 0));
                          // The word has one allowed value and its index is not needed; the call
                          // is there to reject anything else.
                          a.choice(1, {"fill"});
                          bool on = a.on_off(2);
                          return [format, on](QaContext& qa) {
                              auto& o = qa.state<FillOverrides>();
                              // Stored before the hook is registered, because registering may run
                              // the hook at once and it reads this state.
                              o.fill[format] = on;
                              if (!o.hooked) {
                                  o.hooked = true;
                                  // With a game running, on_launch calls the hook immediately, so
                                  // the first set-ads takes effect now as well as after each
                                  // relaunch. The hook fetches the state again on every call and
                                  // so sees later changes.
                                  qa.on_launch([&qa](Engine&) { apply_fills(qa.session(), qa.state<FillOverrides>()); });
                              } else {
                                  apply_fills(qa.session(), o);
                              }
                          };
                      }});
    c.add("ad-watch", {"ad-watch", [](const QaArgs& a) -> QaAction {
                           a.expect_count(0);
                           return [](QaContext& qa) {
                               if (!network(qa).watch_to_end()) qa.fail("a full-screen advert on screen", "none");
                           };
                       }});
    c.add("ad-close", {"ad-close", [](const QaArgs& a) -> QaAction {
                           a.expect_count(0);
                           return [](QaContext& qa) {
                               if (!network(qa).close_shown()) qa.fail("a full-screen advert on screen", "none");
                           };
                       }});
    c.add("expect-ad", {"expect-ad FORMAT shown|hidden|loaded|empty [SLOT]", [](const QaArgs& a) -> QaAction {
                            a.expect_count(2, 3);
                            // Both casts rely on the word's index being the enum's value: "hidden"
                            // is choice 1 and becomes Want::Hidden.
                            auto format = static_cast<AdFormat>(read_format(a, 0));
                            auto want = static_cast<Want>(a.choice(1, {"shown", "hidden", "loaded", "empty"}));
                            std::optional<int> slot;
                            if (a.size() == 3) {
                                if (format == AdFormat::Banner) {
                                    // An unknown name comes back as a negative index, which must
                                    // be refused here, before it can reach the banner arrays.
                                    slot = AdsManager::slot_by_name(a.word(2));
                                    if (*slot < 0)
                                        a.fail(fmt::format("no banner slot {} (Top, TopLeft, RectangleBottomLeft, ...)",
                                                           qa_quote(a.word(2))));
                                } else if (format == AdFormat::Interstitial) {
                                    // Numbered from 0, so the slot count itself is already out of
                                    // range.
                                    slot = a.integer(2);
                                    if (*slot < 0 || *slot >= AdsManager::kInterstitialSlots)
                                        a.fail(fmt::format("interstitial slots are 0 to {}", AdsManager::kInterstitialSlots - 1));
                                } else {
                                    a.fail(fmt::format("only banners and interstitials have slots, not {}",
                                                       ad_format_name(format)));
                                }
                            }
                            // `slot` stays empty when the third argument is absent, which makes
                            // the check cover the whole format.
                            return [format, want, slot](QaContext& qa) { check_ad(qa, format, want, slot); };
                        }});
    c.add("expect-event", {"expect-event NAME",
                           [](const QaArgs& a) -> QaAction {
                               a.expect_count(1);
                               std::string name = a.text(0);
                               return [name](QaContext& qa) {
                                   if (!qa.session().running()) qa.cannot_run("the game is not running");
                                   // One matching name anywhere in the list passes; neither its
                                   // position nor how often it was sent matters.
                                   const auto& sent = qa.session().analytics().sent();
                                   for (auto& s : sent)
                                       if (s == name) return;
                                   // Built only after the search has failed, and lists the events
                                   // in the order they are stored, repeats included.
                                   std::string got;
                                   for (auto& s : sent) qa_append(got, s);
                                   qa.fail(fmt::format("analytics event {} sent since the launch", qa_quote(name)),
                                           got.empty() ? "none sent" : got);
                               };
                           },
                           true});
}

}  // namespace tg
