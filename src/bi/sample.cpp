// Generation of the sample data set inside DuckDB; no row passes through our own code.
#include "bi/sample.h"

#include "bi/sandbox.h"
#include "core/unicode_text.h"

#include <fmt/format.h>
#include <sys/random.h>

#include <array>
#include <system_error>

namespace fs = std::filesystem;

namespace varelix::bi {

namespace {

// A DOUBLE in [0, 1) that depends only on (value of `column`, salt).
std::string uniform(std::string_view column, int salt) {
    // The remainder is at most 1000002, so the quotient stays below 1 and callers can use `floor(u
    // * n)` as an index from 0 to n - 1. `column` is pasted in as SQL text, and a different salt
    // gives another draw for the same row.
    return fmt::format("((hash({}, {}) % 1000003)::DOUBLE / 1000003.0)", column, salt);
}

// Doubles each single quote, so `l'été` becomes `'l''été'` and a path with an apostrophe stays one
// literal.
std::string sql_literal(std::string const& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += '\'';
        out += c;
    }
    return out + "'";
}

// Two generations running at once each write their own intermediate files.
std::string intermediate_suffix() {
    std::array<unsigned char, 8> bytes{};
    if (getrandom(bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
        bytes = {};
    std::string out = ".";
    for (auto byte : bytes)
        out += fmt::format("{:02x}", byte);
    return out + ".tmp";
}

// The intermediate file sits beside its destination, so the rename stays on one file system and
// readers see either the old file or the complete new one. If it fails, the intermediate file is
// removed.
std::expected<void, BiError> replace_file(fs::path const& intermediate, fs::path const& destination) {
    std::error_code error;
    fs::rename(intermediate, destination, error);
    if (!error)
        return {};
    // A separate code keeps the rename's own error for the message below.
    std::error_code ignored;
    fs::remove(intermediate, ignored);
    return std::unexpected(BiError::internal(fmt::format("impossible de remplacer {} (fichier ouvert ailleurs ?) : {}",
                                                         destination.string(), error.message())));
}

} // namespace

// The 240 values of `i` cover each mix of 8 categories, 5 names and 6 ranges once. Row 100 gives c
// = 4, n = 2, g = 2: sku P0101, `Tablette Confort` in High-tech, priced at 120 * 1.0 * (0.8 to
// 1.2), so 96 to 144. Lists count from 1 in DuckDB, hence the `+ 1`. Unit cost is 42% to 68% of
// the price.
std::string sample_products_sql() {
    return fmt::format(
        "CREATE TABLE produits AS "
        "WITH base AS (SELECT i, i % 8 AS c, (i // 8) % 5 AS n, i // 40 AS g, {} AS up, {} AS uc, {} AS ub "
        "FROM range(240) r(i)), "
        "priced AS (SELECT *, round([24, 38, 95, 62, 120, 29, 27, 55][c + 1] * "
        "[0.7, 0.85, 1.0, 1.2, 1.6, 2.1][g + 1]::DOUBLE * (0.8 + 0.4 * up), 2) AS prix_catalogue FROM base) "
        "SELECT printf('P%04d', i + 1) AS sku, "
        "['Maison', 'Cuisine', 'Jardin', 'Sport', 'High-tech', 'Beauté', 'Enfants', 'Bureau'][c + 1] AS categorie, "
        "[['Lampe', 'Coussin', 'Miroir', 'Plaid', 'Vase'], "
        "['Poêle', 'Cafetière', 'Couteau', 'Bouilloire', 'Robot'], "
        "['Tondeuse', 'Arrosoir', 'Salon de jardin', 'Barbecue', 'Jardinière'], "
        "['Vélo', 'Tapis de yoga', 'Raquette', 'Haltères', 'Sac à dos'], "
        "['Casque audio', 'Enceinte', 'Tablette', 'Montre connectée', 'Chargeur'], "
        "['Crème', 'Parfum', 'Brosse', 'Sèche-cheveux', 'Coffret soin'], "
        "['Puzzle', 'Peluche', 'Draisienne', 'Jeu de société', 'Veilleuse'], "
        "['Fauteuil', 'Lampe de bureau', 'Carnet', 'Imprimante', 'Organiseur']][c + 1][n + 1] "
        "|| ' ' || ['Essentiel', 'Éco', 'Confort', 'Studio', 'Premium', 'Pro'][g + 1] AS produit, "
        "['Altea', 'Borea', 'Calyx', 'Dune', 'Elora', 'Fenix'][floor(ub * 6)::BIGINT + 1] AS marque, "
        "prix_catalogue, round(prix_catalogue * (0.42 + 0.26 * uc), 2) AS cout_unitaire "
        "FROM priced ORDER BY i",
        uniform("i", 11), uniform("i", 12), uniform("i", 13));
}

// Three consecutive lines share a ticket `t`, and the date, shop and channel are drawn from `t` so
// that they agree within it; product, quantity and discount are drawn per line. Dates run from
// 2025-01-01 to 2026-11-30, leaning late because the exponent is below 1, while exponents above 1
// favour low shop and product numbers. Over that span the `Magasin` share falls from 70% to about
// 58%. Product numbers stay within 1 to 240, so the export's join finds a product for every line.
std::string sample_sales_sql() {
    return fmt::format(
        "CREATE TABLE ventes AS "
        "WITH drawn AS (SELECT i, t, DATE '2025-01-01' + floor(699 * pow({}, 0.92))::INTEGER AS jour, "
        "1 + floor(pow({}, 1.35) * 12)::INTEGER AS m, {} AS uc, 1 + floor(pow({}, 1.7) * 240)::INTEGER AS p, "
        "{} AS uq, {} AS ud FROM (SELECT i, i // 3 AS t FROM range(600000) r(i))), "
        "dated AS (SELECT *, (jour - DATE '2025-01-01') AS d FROM drawn) "
        "SELECT jour AS date, printf('T%07d', t + 1) AS ticket, printf('M%02d', m) AS magasin, "
        "printf('P%04d', p) AS sku, "
        "CASE WHEN uc < 0.70 - 0.12 * d / 699 THEN 'Magasin' WHEN uc < 0.93 - 0.04 * d / 699 THEN 'Web' "
        "ELSE 'Click & collect' END AS canal, "
        "(1 + floor(uq * uq * CASE WHEN month(jour) IN (11, 12) THEN 5 WHEN month(jour) IN (6, 7) THEN 4 "
        "ELSE 3 END))::INTEGER AS quantite, "
        "CASE WHEN ud < 0.72 THEN 0.0 WHEN ud < 0.90 THEN 0.1 WHEN ud < 0.97 THEN 0.2 ELSE 0.3 END::DOUBLE AS remise "
        "FROM dated ORDER BY i",
        uniform("t", 21), uniform("t", 22), uniform("t", 23), uniform("i", 24), uniform("i", 25), uniform("i", 26));
}

// Builds both tables in a private in-memory database, exports them under intermediate names,
// counts them, and only then renames. A failure before the renames leaves earlier sample files as
// they were.
std::expected<BiSampleResult, BiError> create_sample_data(fs::path const& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        return std::unexpected(BiError::internal(fmt::format("dossier d'exemple : {}", error.message())));
    auto sales = folder / "ventes.csv";
    auto products = folder / "produits.parquet";
    auto suffix = intermediate_suffix();
    auto sales_tmp = fs::path(sales.string() + suffix);
    auto products_tmp = fs::path(products.string() + suffix);

    // This database is not passed to `lock_down_session`, since its COPY statements must write to
    // disk.
    auto options = bi_base_options();
    options.insert(options.end(), {{"allow_community_extensions", "false"},
                                   {"max_memory", "1GB"},
                                   {"threads", "2"},
                                   {"temp_directory", ""},
                                   {"allow_persistent_secrets", "false"}});
    BiSampleResult result;
    // The lambda gives all failures one cleanup point below. It also closes the database on
    // return, before the files are renamed.
    auto generated = [&]() -> std::expected<void, BiError> {
        auto database = open_bi_database(options);
        if (!database)
            return std::unexpected(database.error());
        auto connection = (*database)->connection();
        if (auto built = run_batch(connection, sample_products_sql(), nullptr); !built)
            return std::unexpected(built.error());
        if (auto built = run_batch(connection, sample_sales_sql(), nullptr); !built)
            return std::unexpected(built.error());
        // The paths become part of a SQL text, which DuckDB expects in UTF-8, whereas a file name
        // on Linux can hold other bytes.
        if (!is_valid_utf8(sales_tmp.string()) || !is_valid_utf8(products_tmp.string()))
            return std::unexpected(BiError::internal("chemin d'exemple non UTF-8"));
        // The unit price is rounded before it is multiplied, so `montant` matches the columns
        // written beside it. At 19.98 with a 0.1 discount the unit price is 17.98 and five cost
        // 89.90; without the inner rounding the line would say 89.91.
        auto exports = fmt::format(
            "COPY (SELECT v.date, v.ticket, v.magasin, v.sku, v.canal, v.quantite, "
            "round(p.prix_catalogue * (1 - v.remise), 2) AS prix_unitaire, v.remise, "
            "round(v.quantite * round(p.prix_catalogue * (1 - v.remise), 2), 2) AS montant "
            "FROM ventes v JOIN produits p ON p.sku = v.sku ORDER BY v.ticket, v.sku) "
            "TO {} (FORMAT CSV, HEADER TRUE, DELIMITER ',');\n"
            "COPY (SELECT * FROM produits ORDER BY sku) TO {} (FORMAT PARQUET, COMPRESSION ZSTD);",
            sql_literal(sales_tmp.string()), sql_literal(products_tmp.string()));
        if (auto exported = run_batch(connection, exports, nullptr); !exported)
            return std::unexpected(exported.error());
        auto sales_rows = query_count(connection, "SELECT count(*) FROM ventes", nullptr);
        if (!sales_rows)
            return std::unexpected(sales_rows.error());
        auto products_rows = query_count(connection, "SELECT count(*) FROM produits", nullptr);
        if (!products_rows)
            return std::unexpected(products_rows.error());
        result.sales_rows = std::max<int64_t>(*sales_rows, 0);
        result.products_rows = std::max<int64_t>(*products_rows, 0);
        return {};
    }();
    if (!generated) {
        // The intermediate names are ours alone: nothing else will ever reuse them.
        std::error_code ignored;
        fs::remove(sales_tmp, ignored);
        fs::remove(products_tmp, ignored);
        return std::unexpected(generated.error());
    }
    // Both exports and both counts have succeeded by now.
    if (auto replaced = replace_file(sales_tmp, sales); !replaced)
        return std::unexpected(replaced.error());
    if (auto replaced = replace_file(products_tmp, products); !replaced)
        return std::unexpected(replaced.error());
    result.dir = folder.string();
    result.sales_csv = sales.string();
    result.products_parquet = products.string();
    return result;
}

} // namespace varelix::bi
