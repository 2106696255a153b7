#pragma once

// A busy dealer's data folder, made from a fixed seed so every run benchmarks the same bytes.

#include <QString>

#include <cstdint>

class AppController;

// The record counts of the full folder; a smaller folder takes the same share of each.
struct FolderShape {
    int cars = 19000;
    int costs = 37000;
    int deals = 28000;
    int payments = 55000;
    int customers = 12000;
    int leads = 6000;

    static FolderShape atPercent(int percent);
    int64_t total() const { return int64_t(cars) + costs + deals + payments + customers + leads; }
};

// The date the generated records are counted back from; the benchmarks fix the clock here.
inline constexpr int referenceYear = 2025;
inline constexpr int referenceMonth = 6;
inline constexpr int referenceDay = 30;

// Fills the controller's store (initialised with the dealership definition) with the
// records, settings and counters of a folder of that shape.
void fillDealershipStore(AppController &controller, const FolderShape &shape);
