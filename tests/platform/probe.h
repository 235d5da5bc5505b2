#pragma once
// A component that writes every hook it receives into a shared journal, for order tests.
#include <string>
#include <vector>

#include "platform/engine.h"

namespace tgtest {

inline std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

// Writes each hook it gets into the journal, labelled with its own name.
class Probe : public tg::Component {
    TG_COMPONENT(Probe)
public:
    std::string label = "probe";
    bool throw_in_update = false;
    bool log_update = false;
    tg::Handle<tg::GameObject> other;
    int counter = 0;

    void awake() override { note("awake"); }
    void on_enable() override { note("enable"); }
    void start() override { note("start"); }
    void update() override {
        if (throw_in_update) throw tg::MissingReference("nothing there");
        if (log_update) note("update");
    }
    void on_disable() override { note("disable"); }
    void on_destroy() override { note("destroy"); }
    void on_application_pause(bool p) override { note(p ? "pause" : "resume"); }
    void Bump() { ++counter; }
    void Add(int n) { counter += n; }
    int Count() { return counter; }

    template <class V>
    void describe(V& v) {
        v.field("label", label);
        v.field("throwInUpdate", throw_in_update);
        v.field("logUpdate", log_update);
        v.field("other", other);
        v.operation("Bump", &Probe::Bump);
        v.operation("Add", &Probe::Add);
        v.operation("Count", &Probe::Count);
    }

private:
    void note(const char* what) { journal().push_back(label + ":" + what); }
};

}  // namespace tgtest
