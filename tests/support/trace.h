#pragma once
// Helpers for reading the step numbers that a scenario's event checks report.

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace morvane::test {

// The first steps of the sections that a battle hands control to.
constexpr int world_tick_entry = 33;
constexpr int spell_screen_entry = 567;
constexpr int game_over_entry = 797;

// The steps first to last, in order.
inline std::vector<int> step_range(int first, int last) {
    std::vector<int> steps;
    for (int s = first; s <= last; ++s) steps.push_back(s);
    return steps;
}

inline std::vector<int> join_steps(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> steps;
    for (const auto& part : parts) steps.insert(steps.end(), part.begin(), part.end());
    return steps;
}

// The steps of `steps` that lie in first..last, in order.
inline std::vector<int> within(const std::vector<int>& steps, int first, int last) {
    std::vector<int> found;
    for (int s : steps)
        if (s >= first && s <= last) found.push_back(s);
    return found;
}

// The steps from the first `from` up to and including the first `to` after it.
inline std::vector<int> between(const std::vector<int>& steps, int from, int to) {
    const auto first = std::find(steps.begin(), steps.end(), from);
    if (first == steps.end()) return {};
    const auto last = std::find(first + 1, steps.end(), to);
    return {first, last == steps.end() ? last : last + 1};
}

// Whether `run` stands in `steps` as one unbroken run.
inline bool contains_run(const std::vector<int>& steps, const std::vector<int>& run) {
    return std::search(steps.begin(), steps.end(), run.begin(), run.end()) != steps.end();
}

inline bool contains_step(const std::vector<int>& steps, int step) {
    return std::find(steps.begin(), steps.end(), step) != steps.end();
}

inline int count_of(const std::vector<int>& steps, int step) {
    return static_cast<int>(std::count(steps.begin(), steps.end(), step));
}

}  // namespace morvane::test
