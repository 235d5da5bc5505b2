#include "layers/include_layers.h"

#include <algorithm>
#include <fstream>
#include <regex>

namespace tgtest {

namespace fs = std::filesystem;

const LayerTable& allowed_includes() {
    // kits sits beside platform under the game: its components (vehicle, traffic, minimap, tween,
    // camera shake) are wired by the controllers, the scenes and the renderer. The state and the
    // services reach the advert and analytics kits only through platform's interfaces.
    static const LayerTable table = {
        {"platform", {}},
        {"kits", {"platform"}},
        {"state", {"platform"}},
        {"services", {"state", "platform"}},
        // The screens and the daily rewards are one layer.
        {"frontend", {"rewards", "services", "state", "kits", "platform"}},
        {"rewards", {"frontend", "services", "state", "kits", "platform"}},
        {"drive", {"services", "state", "kits", "platform"}},
        {"scenes", {"frontend", "rewards", "drive", "services", "state", "kits", "platform"}},
        // Draws the engine's and the kits' state; the app puts a session into its window.
        {"desktop", {"kits", "platform"}},
        // One run of the game on a data folder, and the command line it runs with.
        {"session", {"scenes", "frontend", "rewards", "drive", "services", "state", "kits", "platform"}},
        // The bot sees and taps what a player sees; the QA language drives with its autopilot, and a
        // replay runs a record's QA commands again.
        {"bot", {"session", "scenes", "frontend", "rewards", "drive", "services", "state", "kits", "platform"}},
        {"qa", {"bot", "session", "scenes", "frontend", "rewards", "drive", "services", "state", "kits", "platform"}},
        {"replay", {"qa", "bot", "session", "scenes", "frontend", "rewards", "drive", "services", "state", "kits",
                    "platform"}},
        // The top room: main(), the runners of the command line and the choice of window or headless.
        {"app", {"replay", "qa", "bot", "session", "scenes", "frontend", "rewards", "drive", "services", "state",
                 "desktop", "kits", "platform"}},
        // The browser's entry point runs the app's sessions in the desktop's window and hands the
        // window the page's services.
        {"web", {"app", "session", "desktop", "platform"}},
    };
    return table;
}

std::string BadInclude::message() const {
    return file.generic_string() + ":" + std::to_string(line) + ": folder " + from + " may not include folder " + to;
}

namespace {

bool is_source(const fs::path& p) {
    static const std::set<std::string> kExt = {".h", ".hpp", ".cpp", ".cc", ".inl"};
    return kExt.count(p.extension().string()) != 0;
}

// The folder an include names, or "" for one that names no src/ folder (a system header).
std::string included_folder(const std::string& target, bool quoted, const fs::path& includer_dir,
                            const fs::path& root, const LayerTable& table) {
    fs::path t(target);
    if (quoted && target.rfind("../", 0) == 0) t = fs::relative((includer_dir / t).lexically_normal(), root);
    if (quoted && t.begin() != t.end() && std::next(t.begin()) == t.end())
        return fs::relative(includer_dir, root).begin()->string();  // beside the includer
    std::string first = t.begin() != t.end() ? t.begin()->string() : "";
    // A quoted include always names a folder of ours; an angled one only when it is one.
    if (quoted || table.count(first)) return first;
    return "";
}

}  // namespace

IncludeScan check_includes(const fs::path& root, const LayerTable& table) {
    static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    IncludeScan scan;
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file() && is_source(e.path())) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& path : files) {
        ++scan.files;
        fs::path rel = fs::relative(path, root);
        std::string from = std::next(rel.begin()) == rel.end() ? "(src)" : rel.begin()->string();
        auto allowed = table.find(from);
        std::ifstream in(path);
        std::string text;
        for (int line = 1; std::getline(in, text); ++line) {
            std::smatch m;
            if (!std::regex_search(text, m, kInclude)) continue;
            std::string to = included_folder(m[2].str(), m[1].str() == "\"", path.parent_path(), root, table);
            if (to.empty() || to == from) continue;
            if (allowed != table.end() && allowed->second.count(to)) continue;
            scan.bad.push_back({rel, line, from, to});
        }
    }
    return scan;
}

}  // namespace tgtest
