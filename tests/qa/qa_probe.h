/*
 * Tests drive a component through names: describe() hands a visitor each field and member function
 * under a string, and the scene text uses those same strings to fill the fields and to wire
 * widgets. A load gives Main its handles, numbers and levels, while Spare keeps the defaults and
 * starts inactive. Buttons, the slider and the input field then call Tap, Rename or SetAge on
 * Main, so a test sees the effect of an input by reading taps, title or age. The probes share one
 * static handle, which awake() fills only while it is empty.
 */
#pragma once
// A component with a field of every described kind and operations of every shape, for QA tests.
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/date_time.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace tgtest {

// A nested record of the probe, as the levels of a drive are.
struct ProbeLevel {
    int time = 0;
    // The scene's second level gives a time and no text, so levels[1].text stays empty while
    // levels[0].text reaches the menu's title.
    tg::Handle<tg::Text> text;
    template <class V>
    void describe(V& v) {
        v.field("time", time);
        v.field("text", text);
    }
};

// The probe itself: every field kind and operation shape QA commands must handle.
class QaProbe : public tg::Component {
    TG_COMPONENT(QaProbe)
public:
    // Being static, this handle is shared by the probes of every engine in the process, so a test
    // that depends on it assigns it first.
    static inline tg::Handle<QaProbe> instance;

    int taps = 0;
    float speed = 0.5f;
    bool flag = false;
    bool paused = false;
    std::string title = "none";
    int age = 0;
    tg::Value any = 3;
    // The scene does not set this, and the three values differ, so a mix-up of the axes would
    // show.
    glm::vec3 where{1.0f, 2.0f, 3.0f};
    tg::Handle<tg::GameObject> panel;
    tg::Handle<tg::GameObject> cover;
    tg::Handle<tg::GameObject> extra;
    tg::Handle<tg::Text> label;
    tg::Handle<tg::AudioSource> click;
    // Neither the scene nor the probe sets this handle; Broken() and the tests of unset targets
    // need it to stay empty.
    tg::Handle<tg::GameObject> unset;
    std::vector<tg::Handle<tg::GameObject>> pages;
    // The scene gives 4, 5, 6, so index 2 reads 6 and index 3 is the first one out of range.
    std::vector<int> numbers;
    std::vector<ProbeLevel> levels;

    void awake() override {
        // A probe that wakes while another holds the handle leaves it alone.
        if (!instance) instance = this;
    }
    void on_application_pause(bool p) override { paused = p; }

    void Tap() { ++taps; }
    void Rename(std::string t) { title = std::move(t); }
    void SetAge(int a) { age = a; }
    // Shares its counter with Tap(), so a tap followed by Add(4) makes Count() return 5 from a
    // fresh probe.
    void Add(int n) { taps += n; }
    int Count() { return taps; }
    // With the default speed of 0.5 this returns 1.
    float Ratio() { return speed * 2.0f; }
    std::string Now() { return tg::format_round_trip(engine().clock().now()); }
    void Say(std::string line) { log().info(line); }
    // Flips the object's own flag, so a second call undoes the first. The handle must be wired,
    // which holds for Main and not for Spare.
    void Cover() { cover->set_active(!cover->active_self()); }
    void Extra() { extra->set_active(true); }
    void Click() { click->play(); }
    // Nothing in the probe sets the scale back; a test that goes on needs to restore it.
    void Freeze() { engine().set_time_scale(0.0f); }
    void Quit() { engine().quit(); }
    int Broken() { return unset->active_self() ? 1 : 0; }  // the handle is empty: throws

    template <class V>
    void describe(V& v) {
        // Messages about an unknown field list the names in this order, and a test expects them to
        // contain "taps, speed".
        v.field("taps", taps);
        v.field("speed", speed);
        v.field("flag", flag);
        v.field("paused", paused);
        v.field("title", title);
        v.field("age", age);
        v.field("any", any);
        v.field("where", where);
        v.field("panel", panel);
        v.field("cover", cover);
        v.field("extra", extra);
        v.field("label", label);
        v.field("click", click);
        v.field("unset", unset);
        v.field("pages", pages);
        v.field("numbers", numbers);
        v.field("levels", levels);
        // The member pointer carries the shape of each call: Tap takes nothing, Rename takes text,
        // SetAge a whole number, and Count, Ratio and Now return a value.
        v.operation("Tap", &QaProbe::Tap);
        v.operation("Rename", &QaProbe::Rename);
        v.operation("SetAge", &QaProbe::SetAge);
        v.operation("Add", &QaProbe::Add);
        v.operation("Count", &QaProbe::Count);
        v.operation("Ratio", &QaProbe::Ratio);
        v.operation("Now", &QaProbe::Now);
        v.operation("Say", &QaProbe::Say);
        v.operation("Cover", &QaProbe::Cover);
        v.operation("Extra", &QaProbe::Extra);
        v.operation("Click", &QaProbe::Click);
        v.operation("Freeze", &QaProbe::Freeze);
        v.operation("Quit", &QaProbe::Quit);
        v.operation("Broken", &QaProbe::Broken);
    }
};

// A scene with two probes, widgets, buttons and sounds. The first probe is the instance.
inline constexpr const char* kProbeScene = R"({"name":"Probe","objects":[
  {"name":"Main","components":[{"type":"QaProbe","panel":"Canvas/Panel","cover":"Canvas/Cover",
     "extra":"Canvas/Menu/Again","label":"Canvas/Panel/Label","click":"Click",
     "pages":["Canvas/Panel","Canvas/Menu"],"numbers":[4,5,6],
     "levels":[{"time":30,"text":"Canvas/Menu/Title"},{"time":45}]}]},
  {"name":"Spare","active":false,"components":[{"type":"QaProbe"}]},
  {"name":"Music","components":[{"type":"AudioSource","clip":"menu","playOnAwake":true,"loop":true}]},
  {"name":"Click","components":[{"type":"AudioSource","clip":"click"}]},
  {"name":"Canvas","components":[{"type":"Canvas"}],"children":[
    {"name":"Panel","children":[
      {"name":"Label","components":[{"type":"Text","text":"Hello"}]},
      {"name":"Hidden","active":false,"children":[{"name":"Deep","components":[{"type":"Text","text":"deep"}]}]}]},
    {"name":"Menu","children":[
      {"name":"Title","components":[{"type":"Text","text":"MENU"}]},
      {"name":"Play","rect":{"anchor":[0.2,0.5],"size":[200,100]},
       "components":[{"type":"Image"},{"type":"Button","onClick":[{"call":"QaProbe.Tap","target":"Main"}]}]},
      {"name":"Again","active":false,"rect":{"anchor":[0.2,0.2],"size":[200,100]},
       "components":[{"type":"Image"},{"type":"Button","onClick":[{"call":"QaProbe.Tap","target":"Main"}]}]},
      {"name":"Locked","rect":{"anchor":[0.8,0.5],"size":[200,100]},
       "components":[{"type":"Image"},{"type":"Button","interactable":false,"onClick":[{"call":"QaProbe.Tap","target":"Main"}]}]},
      {"name":"Male","rect":{"anchor":[0.4,0.5],"size":[200,100]},
       "components":[{"type":"Image"},{"type":"Button","onClick":[{"call":"QaProbe.Rename","target":"Main","arg":"Male"}]}]},
      {"name":"Female","rect":{"anchor":[0.6,0.5],"size":[200,100]},
       "components":[{"type":"Image"},{"type":"Button","onClick":[{"call":"QaProbe.Rename","target":"Main","arg":"Female"}]}]},
      {"name":"Age","rect":{"anchor":[0.5,0.8],"size":[400,50]},
       "components":[{"type":"Slider","minValue":0,"maxValue":100,"wholeNumbers":true,
                      "onValueChanged":[{"call":"QaProbe.SetAge","target":"Main"}]}]},
      {"name":"Name","rect":{"anchor":[0.5,0.9],"size":[400,50]},
       "components":[{"type":"InputField","onEndEdit":[{"call":"QaProbe.Rename","target":"Main"}]}]}]},
    {"name":"Cover","active":false,"rect":{"anchorMin":[0,0],"anchorMax":[1,1]},"components":[{"type":"Image"}]},
    {"name":"Badge","active":false,"components":[{"type":"Image"},{"type":"Text","text":"1"}]}]}]})";

}  // namespace tgtest
