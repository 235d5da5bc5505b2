/*
 * Measures what saving costs at three depths: rewriting a key in a store with no database behind
 * it, reading one key among 200, and flushing changed keys to an SQLite file. The first two stay
 * within a store built without a file; the last works in its own temporary folder, removed at the
 * end.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/save_store.h"
#include "platform/sqlite_store.h"

namespace {

// The per-frame case: one key that already exists is rewritten.
void BM_SetIntExistingKey(benchmark::State& state) {
    tg::SaveStore store;
    store.set_int("Delivery.Progress", 0);
    std::int32_t value = 0;
    // The value changes every time, so no write repeats the one before.
    for (auto _ : state) store.set_int("Delivery.Progress", ++value);
    benchmark::DoNotOptimize(store.get_int("Delivery.Progress"));
}
BENCHMARK(BM_SetIntExistingKey);

void BM_SetFloatExistingKey(benchmark::State& state) {
    tg::SaveStore store;
    store.set_float("Truck.Fuel", 0.0f);
    float value = 0.0f;
    for (auto _ : state) store.set_float("Truck.Fuel", value += 0.25f);
    benchmark::DoNotOptimize(store.get_float("Truck.Fuel", 0.0f));
}
BENCHMARK(BM_SetFloatExistingKey);

void BM_GetInt(benchmark::State& state) {
    tg::SaveStore store;
    for (int i = 0; i < 200; ++i) store.set_int("BuyLevel" + std::to_string(i), i);
    for (auto _ : state) benchmark::DoNotOptimize(store.get_int("BuyLevel42"));
}
BENCHMARK(BM_GetInt);

// Five dirty keys written to a real save file, as the half-second flush does.
void BM_FlushFiveKeysToSqlite(benchmark::State& state) {
    std::string pattern = (std::filesystem::temp_directory_path() / "truckgame-bench-XXXXXX").string();
    // mkdtemp replaces the X's in the string itself, so the folder's path is taken from it only
    // after this call.
    if (!mkdtemp(pattern.data())) {
        state.SkipWithError("cannot create a temporary folder");
        return;
    }
    const std::filesystem::path dir = pattern;
    {
        // The inner scope destroys the store before its folder is deleted below.
        tg::SaveStore store(tg::open_sqlite_store(dir / "save.db"));
        std::int32_t value = 0;
        for (auto _ : state) {
            // A new value each round makes all five keys differ from the last flush; the route
            // alternates, harbour on odd rounds and airport on even ones.
            ++value;
            store.set_int("Coins", value);
            store.set_int("Delivered", value);
            store.set_float("Truck.Fuel", static_cast<float>(value) * 0.5f);
            store.set_float("Truck.Odometer", static_cast<float>(value));
            store.set_string("Route", value % 2 ? "harbour" : "airport");
            if (!store.flush()) state.SkipWithError("flush failed");
        }
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_FlushFiveKeysToSqlite);

}  // namespace
