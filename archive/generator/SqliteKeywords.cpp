// Prints SQLite's keywords, one a line, as the linked library knows them.
// make-sqlres.sh merges them with MariaDB's into sqlres.txt.
#include <sqlite3.h>

#include <cstdio>

int main() {
    const int count = sqlite3_keyword_count();
    for (int i = 0; i < count; ++i) {
        const char* name = nullptr;
        int length = 0;
        if (sqlite3_keyword_name(i, &name, &length) != SQLITE_OK)
            return 1;
        std::printf("%.*s\n", length, name);
    }
    return 0;
}
