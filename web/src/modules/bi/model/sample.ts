// The ready dashboard over the sample data set: the till receipts (CSV) and the catalogue
// (Parquet) the back end writes, with a few tiles that show each kind of view.
import type { BiSampleResult } from "../api";
import { addTile, emptyDefinition, type DashboardDefinition, type TileView } from "./definition";

/** The tile titles, in the page's language. */
export interface SampleTitles {
  readonly revenue: string;
  readonly receipts: string;
  readonly byCategory: string;
  readonly byMonth: string;
  readonly byChannel: string;
  readonly topProducts: string;
}

const TILES: readonly { readonly key: keyof SampleTitles; readonly view: TileView; readonly sql: string }[] = [
  { key: "revenue", view: "number", sql: "SELECT round(sum(montant), 2) AS chiffre_affaires FROM ventes" },
  { key: "receipts", view: "number", sql: "SELECT count(DISTINCT ticket) AS tickets FROM ventes" },
  {
    key: "byCategory",
    view: "bar",
    sql: "SELECT p.categorie, round(sum(v.montant), 2) AS chiffre_affaires\nFROM ventes v JOIN produits p USING (sku)\nGROUP BY p.categorie\nORDER BY chiffre_affaires DESC",
  },
  { key: "byMonth", view: "line", sql: "SELECT strftime(date, '%Y-%m') AS mois, round(sum(montant), 2) AS chiffre_affaires\nFROM ventes\nGROUP BY mois\nORDER BY mois" },
  { key: "byChannel", view: "pie", sql: "SELECT canal, round(sum(montant), 2) AS chiffre_affaires\nFROM ventes\nGROUP BY canal\nORDER BY chiffre_affaires DESC" },
  {
    key: "topProducts",
    view: "table",
    sql: "SELECT p.sku, p.produit, p.marque, sum(v.quantite) AS quantite, round(sum(v.montant), 2) AS chiffre_affaires\nFROM ventes v JOIN produits p USING (sku)\nGROUP BY ALL\nORDER BY chiffre_affaires DESC\nLIMIT 20",
  },
];

export function sampleDefinition(sample: BiSampleResult, titles: SampleTitles): DashboardDefinition {
  let definition: DashboardDefinition = {
    ...emptyDefinition(),
    sources: [
      { kind: "csv", name: "ventes", path: sample.sales_csv },
      { kind: "parquet", name: "produits", path: sample.products_parquet },
    ],
  };
  TILES.forEach((tile, i) => {
    definition = addTile(definition, { id: `sample-${i + 1}`, title: titles[tile.key], sql: tile.sql, view: tile.view });
  });
  return definition;
}
