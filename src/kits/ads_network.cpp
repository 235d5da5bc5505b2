/*
 * Simulates an advert network by queuing requests on the unscaled clock and posting their results
 * to the engine, so the game's callbacks do not run inside the calls that caused them.
 * AdNetworkCore holds the shared state; the adverts and banner views given to the game keep only
 * weak references to it. A load goes from after_delay() to tick(), is judged by refusal() when its
 * delay ends, and leaves through deliver(). A shown full-screen advert is driven by tick() until
 * its countdown ends, then stays up until close(). The consent form appears only after an
 * information update has set the state to Required.
 */
#include "kits/ads_network.h"

#include <cmath>

#include <fmt/format.h>

#include "platform/engine.h"
#include "platform/ui.h"

namespace tg {

namespace {

// Slack for rounding in summed frame times: a frame that lands a hair before a due moment still
// counts as having reached it.
constexpr double kTimeEpsilon = 1e-9;

constexpr const char* kOverlayResource = "AdOverlay";
constexpr const char* kBannerResource = "AdBanner";
constexpr const char* kFullScreenResource = "AdFullScreen";
constexpr const char* kConsentResource = "AdConsentForm";

bool is_rewarded(AdFormat f) { return f == AdFormat::Rewarded || f == AdFormat::RewardedInterstitial; }

AdAnswer answer_of(AdAnswer::Kind kind, std::optional<AdError> error = std::nullopt) {
    AdAnswer a;
    a.kind = kind;
    a.error = std::move(error);
    return a;
}

AdAnswer answer_about(AdAnswer::Kind kind, AdFormat format, std::string unit,
                      std::optional<AdError> error = std::nullopt) {
    AdAnswer a = answer_of(kind, std::move(error));
    a.format = format;
    a.unit = std::move(unit);
    return a;
}

struct BannerState;
class SimBanner;

class SimAd final : public FullScreenAd {
public:
    SimAd(std::weak_ptr<AdNetworkCore> core, AdFormat format, std::string unit)
        : core_(std::move(core)), format_(format), unit_(std::move(unit)) {}
    AdFormat format() const override { return format_; }
    const std::string& unit() const override { return unit_; }
    // Does not look at whether another advert is on screen; show_full_screen() reports that case
    // separately, and the advert stays usable.
    bool can_show() const override { return !used && !destroyed && !core_.expired(); }
    void show(RewardHandler on_reward) override;
    void destroy() override { destroyed = true; }

    // Lets show() hand the core shared ownership of this advert. It is weak because a strong
    // pointer to itself would keep the advert alive forever. load() must set it, or show() does
    // nothing.
    std::weak_ptr<SimAd> self;
    // Set once the advert has been drawn and not reset afterwards, so one load gives one showing.
    bool used = false;
    bool destroyed = false;

private:
    std::weak_ptr<AdNetworkCore> core_;
    AdFormat format_;
    std::string unit_;
};

// Owned jointly by the core's banner list and the game's view. The core recognises a dropped view
// by being the last owner left, so anything else that stores this state must hold it weakly.
struct BannerState {
    int id = 0;
    std::string unit;
    AdSize size;
    AdPosition position = AdPosition::Top;
    bool loaded = false;
    bool visible = true;
    bool destroyed = false;
    SimBanner* view = nullptr;  // cleared when the view is dropped
    // Empty until the first load succeeds; show() and hide() use that to tell whether there is
    // anything to redraw.
    Handle<GameObject> placeholder;
};

class SimBanner final : public BannerView {
public:
    SimBanner(std::weak_ptr<AdNetworkCore> core, std::shared_ptr<BannerState> state)
        : core_(std::move(core)), state_(std::move(state)) {
        state_->view = this;
    }
    // Only cuts the back pointer. The drawn placeholder goes at the next tick(), when the list
    // finds itself the sole owner of the state.
    ~SimBanner() override { state_->view = nullptr; }
    void load(const AdRequest& request) override;
    void show() override;
    void hide() override;
    void destroy() override;
    const BannerState& state() const { return *state_; }

private:
    std::weak_ptr<AdNetworkCore> core_;
    std::shared_ptr<BannerState> state_;
};

// The rectangle of a banner of `size` at `position`, from the screen's corners, in
// device-independent pixels: a real banner keeps its size on every screen. A full-width one
// spans the screen.
void place_banner(RectLayout& r, AdSize size, AdPosition position) {
    bool full = size.width == kFullWidth;
    // A full-width banner gets no width of its own here, because its stretched anchors supply it
    // below.
    float w = full ? 0.0f : static_cast<float>(size.width);
    float h = static_cast<float>(size.height);
    glm::vec2 anchor{0.5f, 0.0f}, pivot{0.5f, 0.0f};
    switch (position) {
        case AdPosition::Top: anchor = pivot = {0.5f, 0.0f}; break;
        case AdPosition::Bottom: anchor = pivot = {0.5f, 1.0f}; break;
        case AdPosition::TopLeft: anchor = pivot = {0.0f, 0.0f}; break;
        case AdPosition::TopRight: anchor = pivot = {1.0f, 0.0f}; break;
        case AdPosition::BottomLeft: anchor = pivot = {0.0f, 1.0f}; break;
        case AdPosition::BottomRight: anchor = pivot = {1.0f, 1.0f}; break;
        case AdPosition::Center: anchor = pivot = {0.5f, 0.5f}; break;
    }
    r.device_pixels = true;
    r.anchor_min = r.anchor_max = anchor;
    // The pivot is the point of the banner that sits on the anchor. For 320x50 at BottomRight the
    // pivot is (1, 1), so the offsets run from (-320, -50) to (0, 0) and the banner ends exactly
    // in the corner.
    r.offset_min = -pivot * glm::vec2(w, h);
    r.offset_max = r.offset_min + glm::vec2(w, h);
    // Both horizontal offsets are 0 here, so anchors at 0 and 1 make the banner reach from edge to
    // edge. Left and right positions therefore make no difference to a full-width banner.
    if (full) {
        r.anchor_min.x = 0.0f;
        r.anchor_max.x = 1.0f;
    }
}

}  // namespace

struct AdNetworkCore : std::enable_shared_from_this<AdNetworkCore> {
    AdNetworkCore(Engine& e, AdNetworkConfig c) : engine(e), config(std::move(c)) {}

    Engine& engine;
    AdNetworkConfig config;

    struct Pending {
        // In unscaled seconds, on the same clock as now(), so requests keep moving while game time
        // is slowed or stopped.
        double due;
        std::function<void()> complete;
    };
    std::vector<Pending> pending;
    std::vector<SimulatedAdNetwork::LoadRecord> records;
    int init_calls = 0;
    Handle<GameObject> overlay;

    // A strong reference, so the advert on screen survives even if the game drops its own pointer.
    // Null means that no full-screen advert is up.
    std::shared_ptr<SimAd> shown;
    RewardHandler shown_reward;
    double shown_ends = 0.0;
    // True once the countdown has run out. It keeps the reward from being paid twice while the
    // advert waits to be closed.
    bool shown_watched = false;
    Handle<GameObject> shown_object;
    Handle<Text> countdown;

    std::vector<std::shared_ptr<BannerState>> banners;
    int next_banner_id = 1;

    enum class Consent { Unknown, Required, NotRequired, Obtained };
    Consent consent = Consent::Unknown;
    ConsentCallback consent_done;
    Handle<GameObject> consent_form;

    AdAnswerObserver observer;

    // Posts an answer to the game; the observer hears it as it arrives, just before the game does.
    void deliver(AdAnswer answer, std::function<void()> fn) {
        // Only the observer depends on the core still being alive. fn runs even after the network
        // is gone, so it must carry everything it needs by value.
        engine.post([w = weak_from_this(), answer = std::move(answer), fn = std::move(fn)] {
            if (auto c = w.lock(); c && c->observer) c->observer(answer);
            fn();
        });
    }

    double now() const { return engine.time().unscaled_time; }
    // The delay is read when the request is made, so a later change of load_delay leaves queued
    // requests alone. Queued functions may hold a bare core pointer: the queue belongs to the
    // core, and tick() runs while its caller holds a strong reference.
    void after_delay(std::function<void()> fn) { pending.push_back({now() + config.load_delay, std::move(fn)}); }
    // Stamped with game time, unlike the delays, which run on unscaled time.
    void record(AdFormat f, const std::string& unit) { records.push_back({f, unit, engine.time().time}); }
    bool is_test_unit(const std::string& unit) const {
        for (auto& t : config.test_units)
            if (t == unit) return true;
        return false;
    }

    // The first matching reason wins: an empty unit on an offline device gives error 1, not 2.
    // Callers ask when the delay ends, so the network and fill settings of that moment decide, not
    // those at the request.
    std::optional<AdError> refusal(AdFormat f, const std::string& unit) const {
        if (unit.empty()) return AdError{1, "no advert unit given"};
        if (!engine.device().network_reachable) return AdError{2, "network unavailable"};
        if (!config.fill[static_cast<int>(f)]) return AdError{3, std::string("no fill for ") + ad_format_name(f)};
        return std::nullopt;
    }

    // Runs at the start of every frame, before the posted events of that frame.
    void tick() {
        // Due functions are moved out before any of them runs, because one that queued a new
        // request would change the vector during this walk. They then run in the order in which
        // they were requested.
        std::vector<std::function<void()>> due;
        for (auto it = pending.begin(); it != pending.end();) {
            if (now() + kTimeEpsilon >= it->due) {
                due.push_back(std::move(it->complete));
                it = pending.erase(it);
            } else {
                ++it;
            }
        }
        for (auto& fn : due) fn();
        if (shown) {
            // Running out of time earns the reward but does not close the advert; that takes the
            // close button or a call to close().
            if (!shown_watched && now() + kTimeEpsilon >= shown_ends) finish_watch();
            update_countdown();
        }
        std::erase_if(banners, [this](const std::shared_ptr<BannerState>& s) {
            // One owner is this list itself, so a count above 1 means that the view still exists.
            // The due functions have finished by now, so none of them holds a temporary owner that
            // would distort the count.
            if (s.use_count() > 1 && !s->destroyed) return false;
            drop_placeholder(*s);
            return true;
        });
    }

    // ---- drawing ----
    // What the network draws are resource files (assets/resources/Ad*.json); the code only places
    // them, writes their texts and listens to their buttons.

    GameObject& overlay_root() {
        // Built on first need, and built again if the handle no longer finds its object.
        if (GameObject* r = overlay.get()) return *r;
        GameObject* r = engine.instantiate(kOverlayResource);
        if (!r) throw MissingReference(std::string("the advert network's resource ") + kOverlayResource + " is empty");
        r->set_name(SimulatedAdNetwork::kOverlayName);
        // Keeps the overlay, and the adverts under it, through scene changes.
        engine.dont_destroy_on_load(*r);
        overlay = r;
        return *r;
    }

    // Builds the screen and lets `fill` write and wire it; a screen that cannot be filled goes again.
    template <class F>
    GameObject& add_screen(const char* resource, F&& fill) {
        GameObject* o = engine.instantiate(resource, &overlay_root());
        if (!o) throw MissingReference(std::string("the advert network's resource ") + resource + " is empty");
        try {
            fill(*o);
        } catch (...) {
            // A half-filled screen might cover the game without a working button, so it is removed
            // before the error travels on. The caller's handle has not been assigned at that
            // point.
            Handle<GameObject> h(o);
            remove(h);
            throw;
        }
        return *o;
    }

    // A part of a screen the network writes or listens to; a resource without it is broken.
    template <class T>
    static T& part(GameObject& screen, const char* resource, const char* path) {
        GameObject* o = screen.find(path);
        // A missing object and an object without the wanted component end in the same error.
        T* c = o ? o->get_component<T>() : nullptr;
        if (!c)
            throw MissingReference(std::string("the advert network's resource ") + resource + " has no " +
                                   T::kTypeName + " at " + path);
        return *c;
    }

    // An empty handle, or one whose object is already gone, is accepted, so callers need not check
    // first. The handle is always empty afterwards.
    void remove(Handle<GameObject>& h) {
        if (GameObject* o = h.get()) {
            o->set_active(false);  // gone for taps at once; destroyed at the end of the frame
            engine.destroy(*o);
        }
        h.reset();
    }

    // ---- banners ----

    void load_banner(const std::shared_ptr<BannerState>& s) {
        if (s->destroyed) return;
        record(AdFormat::Banner, s->unit);
        // Held weakly so that a waiting load does not count as an owner; otherwise tick() would
        // take a dropped banner for one still in use.
        after_delay([this, w = std::weak_ptr<BannerState>(s)] {
            auto st = w.lock();
            if (!st || st->destroyed) return;
            if (auto err = refusal(AdFormat::Banner, st->unit)) {
                st->loaded = false;
                if (st->view && st->view->on_load_failed) {
                    // Copied because the view may be gone by the time the posted answer arrives.
                    // The handler is looked up when the delay ends, so the game can still set it
                    // after calling load().
                    auto fn = st->view->on_load_failed;
                    deliver(answer_about(AdAnswer::Kind::Load, AdFormat::Banner, st->unit, *err), [fn, e = *err] { fn(e); });
                }
                return;
            }
            st->loaded = true;
            draw_banner(*st);
            if (st->view && st->view->on_loaded)
                deliver(answer_about(AdAnswer::Kind::Load, AdFormat::Banner, st->unit), st->view->on_loaded);
        });
    }

    void draw_banner(BannerState& s) {
        // The object is built and placed once, from the size and position given at creation. Later
        // calls only switch it on or off.
        if (!s.placeholder) {
            s.placeholder = &add_screen(kBannerResource, [&](GameObject& o) {
                o.set_name(fmt::format("Banner{}", s.id));
                auto* rect = o.get_component<RectLayout>();
                if (!rect) rect = &o.add_component<RectLayout>();
                place_banner(*rect, s.size, s.position);
                // kFullWidth is a marker rather than a real width, so the label shows the
                // reference screen's width instead.
                int w = s.size.width == kFullWidth ? static_cast<int>(kReferenceSize.x) : s.size.width;
                part<Text>(o, kBannerResource, "Label").text =
                    fmt::format("AD {}x{}{}", w, s.size.height, is_test_unit(s.unit) ? " (test)" : "");
            });
        }
        s.placeholder->set_active(s.loaded && s.visible && !s.destroyed);
    }

    void drop_placeholder(BannerState& s) { remove(s.placeholder); }

    // ---- full-screen adverts ----

    void post_event(const std::shared_ptr<SimAd>& ad, std::function<void()> FullScreenAd::*which, AdAnswer::Kind kind) {
        // The advert rides along, so a handler that drops it cannot pull it from under itself.
        deliver(answer_about(kind, ad->format(), ad->unit()), [ad, which] {
            // The handler is read when the event arrives, so one assigned after posting is still
            // heard. Calling a copy lets the handler replace or clear itself while it runs.
            auto fn = (*ad).*which;
            if (fn) fn();
        });
    }

    void post_failed_to_show(const std::shared_ptr<SimAd>& ad, AdError err) {
        deliver(answer_about(AdAnswer::Kind::ShowFailed, ad->format(), ad->unit(), err), [ad, err] {
            auto fn = ad->on_failed_to_show;
            if (fn) fn(err);
        });
    }

    void show_full_screen(const std::shared_ptr<SimAd>& ad, RewardHandler on_reward) {
        // An advert that is already on screen is caught here as used, so showing it twice gives
        // error 4 rather than 5.
        if (!ad->can_show()) {
            post_failed_to_show(ad, {4, ad->used ? "this advert was shown already" : "this advert was destroyed"});
            return;
        }
        if (shown) {
            post_failed_to_show(ad, {5, "another advert is on screen"});
            return;
        }
        // Drawing comes before any state changes: if a resource is broken and this throws, the
        // advert remains unused and nothing counts as shown.
        draw_full_screen(*ad);
        ad->used = true;
        shown = ad;
        shown_reward = std::move(on_reward);
        shown_watched = false;
        // A 15-second format shown at 20.0 ends at 35.0.
        shown_ends = now() + config.advert_seconds[static_cast<int>(ad->format())];
        // Writes the first countdown text now, so the resource's own text is not left standing
        // until the next tick().
        update_countdown();
        post_event(ad, &FullScreenAd::on_impression, AdAnswer::Kind::Shown);
    }

    void draw_full_screen(const SimAd& ad) {
        Text* count = nullptr;
        shown_object = &add_screen(kFullScreenResource, [&](GameObject& o) {
            part<Text>(o, kFullScreenResource, "Detail").text =
                fmt::format("{} advert, unit {}{}", ad_format_name(ad.format()), ad.unit(),
                            is_test_unit(ad.unit()) ? " (test)" : "");
            count = &part<Text>(o, kFullScreenResource, "Countdown");
            // The button belongs to a scene object that may outlive the network, so it must not
            // keep the core alive or rely on it being there.
            part<Button>(o, kFullScreenResource, "Close").add_listener([w = weak_from_this()] {
                if (auto c = w.lock()) c->close();
            });
        });
        countdown = count;
    }

    void update_countdown() {
        Text* t = countdown.get();
        if (!t || !shown) return;
        bool rewarded = is_rewarded(shown->format());
        if (shown_watched) {
            t->text = rewarded ? "Reward earned" : "Advert finished";
        } else {
            // Rounds up, so 4.2 seconds left reads as 5 and 0 is not shown early. Subtracting the
            // epsilon keeps 5.0000000001 from reading as 6.
            int left = static_cast<int>(std::ceil(shown_ends - now() - kTimeEpsilon));
            t->text = (rewarded ? "Reward in " : "Advert ends in ") + std::to_string(left < 0 ? 0 : left) + " s";
        }
    }

    // Needs a shown advert that is not yet watched; both callers check this first. The reward is
    // posted here, before close() posts its event.
    void finish_watch() {
        shown_watched = true;
        if (is_rewarded(shown->format()) && shown_reward) {
            // The posted function needs its own copy, because close() may empty shown_reward
            // before the answer arrives.
            RewardHandler fn = shown_reward;
            AdAnswer a = answer_about(AdAnswer::Kind::Reward, shown->format(), shown->unit());
            a.reward = AdReward{"Reward", 1.0};
            deliver(a, [fn, r = a.reward] { fn(r); });
        }
    }

    bool close() {
        if (!shown) return false;
        remove(shown_object);
        countdown.reset();
        // The local pointer keeps the advert alive for its closing event, while shown is already
        // empty, so a handler for that event can show another advert straight away.
        auto ad = std::move(shown);
        shown.reset();
        // Closing before the countdown ends drops the handler unused, which is how the reward is
        // lost.
        shown_reward = {};
        post_event(ad, &FullScreenAd::on_closed, AdAnswer::Kind::Closed);
        return true;
    }

    // ---- consent ----

    void show_consent_form(ConsentCallback on_done) {
        // Makes one listener per button. Each holds the core weakly, as the close button of a
        // full-screen advert does.
        auto answer = [w = weak_from_this()](bool yes) {
            return [w, yes] {
                if (auto c = w.lock()) c->answer(yes);
            };
        };
        consent_form = &add_screen(kConsentResource, [&](GameObject& d) {
            part<Button>(d, kConsentResource, "Panel/Consent").add_listener(answer(true));
            part<Button>(d, kConsentResource, "Panel/DoNotConsent").add_listener(answer(false));
        });
        // Waits here until answer() takes it; the form must be built before this is stored.
        consent_done = std::move(on_done);
    }

    // Either answer completes the form; the choice only decides what kind of adverts follow.
    bool answer(bool /*personalised*/) {
        // With no form up, for instance on a second answer, nothing changes and the caller gets
        // false.
        if (!consent_form) return false;
        remove(consent_form);
        consent = Consent::Obtained;
        // Taken out and cleared before posting, so one form completes its callback once.
        auto fn = std::move(consent_done);
        consent_done = {};
        if (fn) deliver(answer_of(AdAnswer::Kind::ConsentForm), [fn] { fn(std::nullopt); });
        return true;
    }
};

namespace {

void SimAd::show(RewardHandler on_reward) {
    auto core = core_.lock();
    auto me = self.lock();
    // Once the network is gone the call has no effect, and on_reward is dropped without being
    // called.
    if (!core || !me) return;
    core->show_full_screen(me, std::move(on_reward));
}

void SimBanner::load(const AdRequest&) {
    if (auto c = core_.lock()) c->load_banner(state_);
}

void SimBanner::show() {
    // Before the first successful load this only records the wish; draw_banner() applies it when
    // the placeholder is built.
    state_->visible = true;
    if (auto c = core_.lock(); c && state_->placeholder) c->draw_banner(*state_);
}

void SimBanner::hide() {
    state_->visible = false;
    if (auto c = core_.lock(); c && state_->placeholder) c->draw_banner(*state_);
}

void SimBanner::destroy() {
    // The flag makes a load that is still waiting end without an answer. The placeholder goes at
    // once, and the state leaves the list at the next tick().
    state_->destroyed = true;
    if (auto c = core_.lock()) c->drop_placeholder(*state_);
}

}  // namespace

// ---- the service ----

SimulatedAdNetwork::SimulatedAdNetwork(Engine& engine, AdNetworkConfig config)
    : core_(std::make_shared<AdNetworkCore>(engine, std::move(config))) {
    // The engine keeps the hook, so it holds the core weakly and does nothing once the network has
    // been destroyed. The lock also keeps the core alive for the whole of tick().
    engine.add_frame_hook(FramePhase::Events, [w = std::weak_ptr<AdNetworkCore>(core_)] {
        if (auto c = w.lock()) c->tick();
    });
}

SimulatedAdNetwork::~SimulatedAdNetwork() = default;

void SimulatedAdNetwork::initialize(std::function<void()> on_complete) {
    ++core_->init_calls;
    // Completes after the delay whatever the connection or fill settings are.
    core_->after_delay([c = core_.get(), on_complete] {
        if (on_complete) c->deliver(answer_of(AdAnswer::Kind::Initialized), on_complete);
    });
}

std::string SimulatedAdNetwork::test_unit(AdFormat format) const {
    return core_->config.test_units[static_cast<int>(format)];
}

void SimulatedAdNetwork::request_consent_info_update(const ConsentRequest&, ConsentCallback on_done) {
    core_->after_delay([c = core_.get(), on_done] {
        std::optional<AdError> err;
        if (c->config.consent_update_fails || !c->engine.device().network_reachable) {
            // An answer already given sticks: later updates do not return it to Required, so the
            // player is not asked again. A failed update also leaves the earlier state as it was.
            err = AdError{10, "the consent information could not be updated"};
        } else if (c->consent != AdNetworkCore::Consent::Obtained) {
            c->consent = c->config.consent_required ? AdNetworkCore::Consent::Required
                                                    : AdNetworkCore::Consent::NotRequired;
        }
        if (on_done) c->deliver(answer_of(AdAnswer::Kind::ConsentInfo, err), [on_done, err] { on_done(err); });
    });
}

void SimulatedAdNetwork::load_and_show_consent_form_if_required(ConsentCallback on_done) {
    AdNetworkCore& c = *core_;
    auto answer_now = [&c, on_done](std::optional<AdError> err) {
        if (on_done) c.deliver(answer_of(AdAnswer::Kind::ConsentForm, err), [on_done, err] { on_done(err); });
    };
    // Unknown counts as not required here: without an earlier successful update, the call
    // completes with no form and no error.
    if (c.consent != AdNetworkCore::Consent::Required) return answer_now(std::nullopt);
    if (c.consent_form) return answer_now(AdError{12, "the consent form is on screen already"});
    c.after_delay([cp = &c, on_done] {
        // Checked again because things may have changed during the delay. Two calls made close
        // together both pass the checks above; the first to come due shows the form, and the
        // second finds it there and completes without an error.
        if (cp->consent != AdNetworkCore::Consent::Required || cp->consent_form) {
            if (on_done) cp->deliver(answer_of(AdAnswer::Kind::ConsentForm), [on_done] { on_done(std::nullopt); });
        } else if (!cp->engine.device().network_reachable) {
            AdError err{11, "the consent form could not be loaded"};
            if (on_done) cp->deliver(answer_of(AdAnswer::Kind::ConsentForm, err), [on_done, err] { on_done(err); });
        } else {
            cp->show_consent_form(on_done);
        }
    });
}

bool SimulatedAdNetwork::can_request_ads() const {
    // Unknown and Required both give false. The load methods do not consult this, so asking first
    // is up to the caller.
    return core_->consent == AdNetworkCore::Consent::NotRequired || core_->consent == AdNetworkCore::Consent::Obtained;
}

std::unique_ptr<BannerView> SimulatedAdNetwork::create_banner(const std::string& unit, AdSize size,
                                                              AdPosition position) {
    auto st = std::make_shared<BannerState>();
    st->id = core_->next_banner_id++;
    st->unit = unit;
    st->size = size;
    st->position = position;
    // The list and the view now share the state, which makes the two owners that tick() looks for.
    // Nothing is drawn until a load succeeds.
    core_->banners.push_back(st);
    return std::make_unique<SimBanner>(core_, st);
}

void SimulatedAdNetwork::load(AdFormat format, const std::string& unit, const AdRequest&, AdLoadCallback on_done) {
    AdNetworkCore& c = *core_;
    // Refused without the delay and without an entry in the load records, though the answer is
    // still posted rather than called directly.
    if (format == AdFormat::Banner) {
        AdError err{9, "banners load through a banner view"};
        if (on_done) c.deliver(answer_about(AdAnswer::Kind::Load, format, unit, err), [on_done, err] { on_done(nullptr, err); });
        return;
    }
    // Recorded at the request, so loads that later fail are listed too.
    c.record(format, unit);
    c.after_delay([cp = &c, format, unit, on_done] {
        std::shared_ptr<SimAd> ad;
        std::optional<AdError> err = cp->refusal(format, unit);
        if (!err) {
            ad = std::make_shared<SimAd>(cp->weak_from_this(), format, unit);
            ad->self = ad;
        }
        // Exactly one of ad and err is set. The posted function owns the advert until the game
        // takes it; with no callback, the advert is dropped here.
        if (on_done) cp->deliver(answer_about(AdAnswer::Kind::Load, format, unit, err), [on_done, ad, err] { on_done(ad, err); });
    });
}

// Changes act at different moments: fill is read when a load's delay ends, load_delay when a
// request is made, and a playing time when its advert is shown.
AdNetworkConfig& SimulatedAdNetwork::config() { return core_->config; }
const FullScreenAd* SimulatedAdNetwork::shown() const { return core_->shown.get(); }

bool SimulatedAdNetwork::watch_to_end() {
    if (!core_->shown) return false;
    // Skips the rest of the countdown. If it had already run out, the reward was posted then and
    // is not posted again.
    if (!core_->shown_watched) core_->finish_watch();
    return core_->close();
}

bool SimulatedAdNetwork::close_shown() { return core_->close(); }
bool SimulatedAdNetwork::consent_form_shown() const { return static_cast<bool>(core_->consent_form); }
bool SimulatedAdNetwork::answer_consent_form(bool consent) { return core_->answer(consent); }

bool SimulatedAdNetwork::on_screen(const BannerView& view) const {
    auto* b = dynamic_cast<const SimBanner*>(&view);
    if (!b) return false;
    const BannerState& s = b->state();
    // Judged by the banner's flags alone; screen_rect() goes further and asks whether the object
    // is really active.
    return s.loaded && s.visible && !s.destroyed;
}

std::optional<Rect> SimulatedAdNetwork::screen_rect(const BannerView& view) const {
    if (!on_screen(view)) return std::nullopt;
    // The cast is sound because on_screen() has already returned false for views of any other
    // type.
    const GameObject* drawn = static_cast<const SimBanner&>(view).state().placeholder.get();
    if (!drawn || !drawn->active_in_hierarchy()) return std::nullopt;
    return layout_rect(*drawn);
}

bool SimulatedAdNetwork::on_screen(const FullScreenAd& ad) const { return core_->shown.get() == &ad; }

const std::vector<SimulatedAdNetwork::LoadRecord>& SimulatedAdNetwork::load_requests() const {
    return core_->records;
}

int SimulatedAdNetwork::initialize_calls() const { return core_->init_calls; }

// Looked up as each answer arrives, so a new observer also hears answers posted before it was set.
// An empty one turns listening off.
void SimulatedAdNetwork::set_answer_observer(AdAnswerObserver observer) { core_->observer = std::move(observer); }

}  // namespace tg
