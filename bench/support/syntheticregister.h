#pragma once

#include <QString>

class Database;

// A synthetic project register for benchmarks: companies, query types, sheets with memo texts of
// realistic length and their recipients, written into a fresh project database of the current
// structure.
struct SyntheticRegister {
    int companies = 2000;
    int types = 4;
    int sheets = 100000;
    int recipientsPerSheet = 3;
    int holidays = 40;
    unsigned seed = 20261222;

    // Makes `folder`/Tollivant.DBC (the folder must exist and hold no database) and fills it.
    void build(const QString &folder) const;
    // Fills an already created, empty project database.
    void fill(Database &db) const;

    static QString companyRef(int index);
    static QString typeCode(int index);
};
