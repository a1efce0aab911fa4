// Catalogue lines of the conditional aggregates.
import type { FamilyRow } from "./row";

export const CONDITIONAL_ROWS: readonly FamilyRow[] = [
  ["AVERAGEIF", "plage:range,critère:any,[plage_moyenne:range]", "Moyenne des cellules qui remplissent un critère.", '=AVERAGEIF(A1:A9;">0")'],
  ["AVERAGEIFS", "plage_moyenne:range,plage:range,critère:any,[...autres:any]", "Moyenne des cellules qui remplissent plusieurs critères.", '=AVERAGEIFS(C1:C9;A1:A9;"nord";B1:B9;">10")'],
  ["COUNTIF", "plage:range,critère:any", "Compte les cellules qui remplissent un critère (opérateurs, * et ?).", '=COUNTIF(A1:A9;"Pa*")', { slug: "criteres" }],
  ["COUNTIFS", "plage:range,critère:any,[...autres:any]", "Compte les cellules qui remplissent plusieurs critères.", '=COUNTIFS(A1:A9;"nord";B1:B9;">=10")'],
  ["MAXIFS", "plage_max:range,plage:range,critère:any,[...autres:any]", "Plus grande valeur parmi les cellules retenues.", '=MAXIFS(C1:C9;A1:A9;"nord")'],
  ["MINIFS", "plage_min:range,plage:range,critère:any,[...autres:any]", "Plus petite valeur parmi les cellules retenues.", '=MINIFS(C1:C9;A1:A9;"nord")'],
  ["SUMIF", "plage:range,critère:any,[plage_somme:range]", "Somme des cellules qui remplissent un critère.", '=SUMIF(A1:A9;">100")'],
  ["SUMIFS", "plage_somme:range,plage:range,critère:any,[...autres:any]", "Somme des cellules qui remplissent plusieurs critères.", '=SUMIFS(C1:C9;A1:A9;"nord";B1:B9;"<>0")'],
];
