#pragma once
// Keeps each benchmark's real time per iteration (the median when repeated) so that
// a run can end with each measure's ratio to its reference from the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs)
            if (!r.error_occurred && (r.run_type == Run::RT_Iteration || r.aggregate_name == "median"))
                times[r.run_name.str()] = r.GetAdjustedRealTime();
    }

    // One line: "title (reference t): name t = r x ..."; nothing when the reference did not run.
    void printRatios(const char *title, const std::string &reference, std::initializer_list<std::string> names) const
    {
        const auto ref = times.find(reference);
        if (ref == times.end() || ref->second <= 0)
            return;
        std::printf("\n%s (%s %.2f):", title, reference.c_str(), ref->second);
        for (const auto &name : names)
            if (const auto it = times.find(name); it != times.end())
                std::printf("\n  %s %.2f = %.2fx", name.c_str(), it->second, it->second / ref->second);
        std::printf("\n");
    }

    std::map<std::string, double> times;
};
