// What the disc check keeps while it reads a register: the defects found, counted with the
// first few record numbers, and a bit per record.
#pragma once

#include "tools/disc_check.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

namespace regdisc {

// Collects the defects of one register: a count per class, file and KeyKind, and the
// first few record numbers, each once, in ascending order. A chain's defects are counted
// per KeyKind: each KeyKind has its own chain through the same DetailEntries, so one sum
// over them could exceed the entries and would not say which lookups suffer.
class DefectTally {
public:
    void add(DefectClass defect, std::int64_t recordNo, const KeyKindSpec *kind = nullptr,
             std::optional<CheckedFile> file = std::nullopt)
    {
        const CheckedFile in = file.value_or(defectInfo(defect).file);
        DefectCount &d = found_[{defect, in, kind ? kind->number : 0}];
        d.defect = defect;
        d.file = in;
        d.keyKind = kind;
        ++d.count;
        note(d, recordNo);
    }
    // Counts `count` more of a class without a record number of their own.
    void addCount(DefectClass defect, CheckedFile file, std::int64_t count, std::int64_t firstRecord,
                  Text detail)
    {
        add(defect, firstRecord, nullptr, file);
        DefectCount &d = found_[{defect, file, 0}];
        d.count += count - 1;
        d.detail = std::move(detail);
    }
    // Says more about a class found: the first words given are kept.
    void describe(DefectClass defect, Text detail)
    {
        DefectCount &d = found_[{defect, defectInfo(defect).file, 0}];
        if (d.detail.empty())
            d.detail = std::move(detail);
    }
    // Adds what another tally found: its counts, its record numbers, and its words where
    // this tally has none.
    void merge(const DefectTally &other)
    {
        for (const auto &[key, theirs] : other.found_) {
            DefectCount &d = found_[key];
            const std::int64_t count = d.count + theirs.count;
            d.defect = theirs.defect;
            d.file = theirs.file;
            d.keyKind = theirs.keyKind;
            for (const std::int64_t recordNo : theirs.first)
                note(d, recordNo);
            d.count = count;
            if (d.detail.empty())
                d.detail = theirs.detail;
        }
    }
    std::vector<DefectCount> list() const
    {
        std::vector<DefectCount> out;
        for (const auto &[key, count] : found_)
            out.push_back(count);
        return out;
    }

private:
    // Keeps the first few record numbers, each once, ascending.
    static void note(DefectCount &d, std::int64_t recordNo)
    {
        const auto at = std::lower_bound(d.first.begin(), d.first.end(), recordNo);
        if (at != d.first.end() && *at == recordNo)
            return;
        d.first.insert(at, recordNo);
        if (static_cast<int>(d.first.size()) > kDefectExamples)
            d.first.pop_back();
    }

    std::map<std::tuple<DefectClass, CheckedFile, int>, DefectCount> found_;
};

// One bit per record.
class RecordBits {
public:
    explicit RecordBits(std::int64_t count) : words_(static_cast<size_t>((count + 63) / 64), 0) {}
    bool test(std::int64_t i) const { return (words_[static_cast<size_t>(i / 64)] >> (i % 64)) & 1; }
    void set(std::int64_t i) { words_[static_cast<size_t>(i / 64)] |= std::uint64_t{1} << (i % 64); }

private:
    std::vector<std::uint64_t> words_;
};

}  // namespace regdisc
