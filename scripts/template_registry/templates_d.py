from lib import *
import math

def analyse_python():
    m = Sheet("Mesures", 7)
    m.title("A1", "Trente jours de mesures")
    m.header(2, 0, ["Jour", "Température (°C)", "Consommation (kWh)", "Écart réduit", "Atypique", "Résidu"])
    for d in range(30):
        n = 4 + d
        temp = round(8 + 6 * math.sin(d / 5) + (d % 7) * 0.4, 1)
        kwh = round(42 - 1.6 * temp + (3 if d % 11 == 0 else 0) + (d % 3) * 0.7, 1)
        if d == 17:
            kwh = 55.0
        m.row(n - 1, 0, [d + 1, temp, kwh, f"=ROUND(STANDARDIZE(C{n},$H$4,$H$5),2)", f'=IF(ABS(D{n})>2,"Oui","")', f"=ROUND(C{n}-($H$8+$H$7*B{n}),2)"])
    stats = [("Moyenne", "=AVERAGE(C4:C33)"), ("Écart type", "=STDEV.S(C4:C33)"), ("Corrélation", "=CORREL(B4:B33,C4:C33)"),
             ("Pente", "=SLOPE(C4:C33,B4:B33)"), ("Ordonnée", "=INTERCEPT(C4:C33,B4:B33)"), ("R²", "=RSQ(C4:C33,B4:B33)"),
             ("Prévision à 5 °C", "=FORECAST.LINEAR(5,C4:C33,B4:B33)"), ("Valeurs atypiques", '=COUNTIF(E4:E33,"Oui")'),
             ("Premier quartile", "=QUARTILE.INC(C4:C33,1)"), ("Médiane", "=MEDIAN(C4:C33)"), ("Troisième quartile", "=QUARTILE.INC(C4:C33,3)"),
             ("Écart type des résidus", "=STDEV.S(F4:F33)"), ("Plus gros résidu", "=MAX(ABS(MIN(F4:F33)),MAX(F4:F33))")]
    m.header(2, 6, ["Statistique", "Valeur"])
    for i, (label, formula) in enumerate(stats):
        m.row(3 + i, 6, [label, formula])
    m.header(35, 0, ["Semaine", "Jours", "Température moyenne", "Consommation moyenne", "Atypiques", "Maximum"])
    for k in range(5):
        r = 37 + k
        a, z = 4 + 7 * k, min(33, 10 + 7 * k)
        m.row(r - 1, 0, [k + 1, f"=COUNT(C{a}:C{z})", f"=ROUND(AVERAGE(B{a}:B{z}),1)", f"=ROUND(AVERAGE(C{a}:C{z}),1)", f'=COUNTIF(E{a}:E{z},"Oui")', f"=MAX(C{a}:C{z})"])
    m.header(43, 0, ["Température (°C)", "Consommation prévue (kWh)"])
    for k, temp in enumerate([0, 5, 10, 15, 20]):
        r = 45 + k
        m.row(r - 1, 0, [temp, f"=ROUND(FORECAST.LINEAR(A{r},$C$4:$C$33,$B$4:$B$33),1)"])
    m.rule("semaine-atypique", "E37:E41", "gt", threshold=0, bgColor="#F8CBAD", fgColor="#C00000")
    m.rule("prevision", "B45:B49", "data_bar", barColor="#5B9BD5")
    m.comment("A44", "La droite de régression appliquée à quelques températures.")
    m.set("number_styles", {f"{r},7": {"decimals": 3} for r in range(3, 16)})
    m.set("cond_format", [{"id": "atypique", "range": {"r1": 3, "r2": 32, "c1": 4, "c2": 4}, "op": "eq", "threshold": "Oui", "bgColor": "#F8CBAD", "fgColor": "#C00000"}])
    m.set("frozen", {"rows": 3, "cols": 0})
    floating_chart(m, chart("scatter", "{{sheet:0}}", "B3:C33", "B", [{"column": "C", "label": "Consommation"}], "Consommation selon la température"), 17, 6)
    script = """# Analyse complémentaire des mesures (feuille « Mesures »).
# Copiez les colonnes B et C ci-dessous ou lisez-les depuis le classeur.
import numpy as np
from scipy import stats

temperature = np.array([8.0, 9.6, 11.1, 12.3, 13.2, 13.6, 13.4, 11.4, 11.7, 11.8])
consommation = np.array([29.2, 27.3, 25.1, 23.5, 21.9, 21.6, 21.3, 24.2, 23.4, 23.6])

# Droite de régression et p-valeur de la pente.
regression = stats.linregress(temperature, consommation)
print(f"pente = {regression.slope:.3f} kWh/°C, p-valeur = {regression.pvalue:.2g}")

# Quartiles et valeurs hors des moustaches.
q1, q3 = np.percentile(consommation, [25, 75])
ecart = q3 - q1
hors = consommation[(consommation < q1 - 1.5 * ecart) | (consommation > q3 + 1.5 * ecart)]
print("quartiles :", q1, q3, "valeurs atypiques :", hors)

# Droite corrigée sans les valeurs atypiques.
garde = ~np.isin(consommation, hors)
corrigee = stats.linregress(temperature[garde], consommation[garde])
print(f"pente corrigée = {corrigee.slope:.3f}")
"""
    m.widths(A=60, B=130, C=150, D=100, E=80, F=80, G=170, H=100); m.merge("A1:E1")
    m.rule("residu", "F4:F33", "data_bar", barColor="#A5A5A5")
    m.comment("F3", "Consommation mesurée moins la droite de régression (ordonnée + pente × température).")
    m.comment("D3", "(valeur − moyenne) ÷ écart type ; atypique au-delà de 2 en valeur absolue.")
    m.comment("H6", "Corrélation de Pearson entre température et consommation.")
    m.valid("temperature", "B4:B33", "number", "warn", min=-30, max=45)
    m.valid("consommation", "C4:C33", "number", "warn", min=0)
    m.rule("ecart", "D4:D33", "color_scale", scaleMin="#BDD7EE", scaleMax="#F8CBAD")
    m.money("B4:C33", decimals=1)
    return template("analyse-python", "Analyse avec Python", "Analysis with Python",
                    "Trente jours de mesures avec corrélation, régression et valeurs atypiques calculées par formules, un nuage de points, et un script Python commenté (p-valeur, quartiles, droite corrigée).",
                    "Thirty days of measurements with correlation, regression and outliers by formulas, a scatter chart, and a commented Python script (p-value, quartiles, corrected line).",
                    "science", "Code", [m], featured=True, script=script)

def tableau_de_bord_ventes():
    t = Sheet("Tableau de bord", 7)
    t.title("A1", "Ventes 2026", 18)
    t.header(2, 0, ["Région", "T1", "T2", "T3", "T4", "Total", "Part", "Poids"])
    regions = [("Nord", 120, 135, 128, 160), ("Sud", 98, 110, 142, 150), ("Est", 75, 80, 78, 95), ("Ouest", 130, 125, 140, 170)]
    for i, (region, *q4) in enumerate(regions):
        n = 4 + i
        t.row(n - 1, 0, [region] + q4 + [f"=SUM(B{n}:E{n})", f"=F{n}/$F$8", f'=REPT("█",ROUND(G{n}*40,0))'])
        t.fmt(f"G{n}", number_format="percent")
    t.put("A8", "Total"); t.fmt("A8", font_weight="bold")
    for col in "BCDEF":
        t.put(f"{col}8", f"=SUM({col}4:{col}7)"); t.fmt(f"{col}8", font_weight="bold")
    t.header(9, 0, ["Indicateur", "Valeur"])
    t.row(10, 0, ["Chiffre d'affaires (k€)", "=F8"]); t.row(11, 0, ["Meilleure région", "=INDEX(A4:A7,MATCH(MAX(F4:F7),F4:F7,0))"])
    t.row(12, 0, ["Croissance T4 / T1", "=E8/B8-1"]); t.fmt("B13", number_format="percent")
    t.row(13, 0, ["Meilleur trimestre", "=INDEX(B3:E3,MATCH(MAX(B8:E8),B8:E8,0))"])
    t.header(2, 8, ["Croissance"])
    for n in range(4, 8):
        t.put(f"I{n}", f"=E{n}/B{n}-1"); t.fmt(f"I{n}", number_format="percent")
    t.put("I8", "=E8/B8-1"); t.fmt("I8", number_format="percent", font_weight="bold")
    t.set("cond_format", [{"id": "echelle", "range": {"r1": 3, "r2": 6, "c1": 1, "c2": 4}, "op": "color_scale", "scaleMin": "#F8696B", "scaleMax": "#63BE7B"}])
    t.set("borders", {f"7,{c}": {"top": {"style": "medium", "color": "#1F4E79"}} for c in range(8)})
    floating_chart(t, chart("bar", "{{sheet:0}}", "A3:E7", "A", [{"column": col, "label": f"T{k + 1}"} for k, col in enumerate("BCDE")], "Ventes trimestrielles"), 14, 0, 560, 300)
    t.widths(A=170, B=80, C=80, D=80, E=80, F=90, G=80, H=200, I=100); t.merge("A1:E1")
    t.rule("croissance-region", "I4:I7", "lt", threshold=0.2, bgColor="#FFF2CC", fgColor="#7F6000")
    t.comment("H3", "Barre de poids : un bloc par 2,5 % du total.")
    t.rule("part", "G4:G7", "data_bar", barColor="#5B9BD5")
    t.rule("croissance", "B13", "gt", threshold=0, bgColor="#E2EFDA", fgColor="#375623")
    t.money("B4:F8", "B11", decimals=0); t.add("text_styles", {"10,1": {"size": 16, "wrap": False}})
    t.valid("ventes", "B4:E7", "number", "warn", min=0)
    return template("tableau-de-bord-ventes", "Tableau de bord des ventes", "Sales dashboard",
                    "Chiffres clés, tableaux colorés, échelle de couleurs, parts calculées avec barres de poids et graphique des ventes trimestrielles.",
                    "Key figures, coloured tables, a colour scale, computed shares with weight bars and a bar chart of quarterly sales.",
                    "business", "LayoutDashboard", [t])

def previsionnel_scenarios():
    p = Sheet("Prévisionnel", 4)
    p.title("A1", "Prévisionnel sur douze mois")
    inputs = [("Panier moyen (€)", 14), ("Clients par jour", 60), ("Coût par client (€)", 5.5), ("Charges fixes / mois (€)", 7500), ("Investissement (€)", 25000)]
    for i, (label, value) in enumerate(inputs):
        p.row(2 + i, 0, [label, value])
    p.header(8, 0, ["Mois", "Saisonnalité", "Clients", "Chiffre d'affaires", "Résultat", "Cumul"])
    seasons = [0.8, 0.85, 0.95, 1.0, 1.1, 1.2, 1.3, 1.25, 1.05, 0.95, 0.85, 0.9]
    months = ["Janv.", "Févr.", "Mars", "Avr.", "Mai", "Juin", "Juil.", "Août", "Sept.", "Oct.", "Nov.", "Déc."]
    for i, (month, s) in enumerate(zip(months, seasons)):
        n = 10 + i
        prev = "-$B$7" if i == 0 else f"F{n - 1}"
        p.row(n - 1, 0, [month, s, f"=ROUND($B$4*30*B{n},0)", f"=C{n}*$B$3", f"=D{n}-C{n}*$B$5-$B$6", f"={prev}+E{n}"])
        for col in "DEF":
            p.fmt(f"{col}{n}", number_format="currency")
    p.put("A23", "Seuil de rentabilité (clients / jour)"); p.put("B23", "=ROUNDUP($B$6/(($B$3-$B$5)*30),0)")
    p.put("A24", "Mois du retour sur investissement"); p.put("B24", '=IF(F21<0,"Au-delà de 12 mois",INDEX(A10:A21,COUNTIF(F10:F21,"<0")+1))')
    p.put("A25", "Résultat annuel"); p.put("B25", "=SUM(E10:E21)"); p.fmt("B25", number_format="currency")
    p.set("scenarios", {"inputs": ["B3", "B4"], "outputs": ["B24", "B25"], "scenarios": [
        {"id": "prudent", "name": "Prudent", "values": {"B3": 12, "B4": 45}},
        {"id": "central", "name": "Central", "values": {"B3": 14, "B4": 60}},
        {"id": "ambitieux", "name": "Ambitieux", "values": {"B3": 16, "B4": 75}}]})
    p.set("number_styles", {"21,1": {"decimals": 0}})
    floating_chart(p, chart("line", "{{sheet:0}}", "A9:F21", "A", [{"column": "E", "label": "Résultat"}, {"column": "F", "label": "Cumul"}], "Résultat mensuel et cumul"), 1, 7)
    p.header(26, 0, ["Trimestre", "Chiffre d'affaires", "Résultat", "Cumul en fin de trimestre", "Mois bénéficiaires"])
    for k in range(4):
        r = 28 + k
        a, z = 10 + 3 * k, 12 + 3 * k
        p.row(r - 1, 0, [f"T{k + 1}", f"=SUM(D{a}:D{z})", f"=SUM(E{a}:E{z})", f"=F{z}", f'=COUNTIF(E{a}:E{z},">0")'])
        for col in "BCD":
            p.fmt(f"{col}{r}", number_format="currency")
    p.put("A32", "Total"); p.put("B32", "=SUM(B28:B31)"); p.put("C32", "=SUM(C28:C31)"); p.put("E32", "=SUM(E28:E31)")
    p.fmt("A32", font_weight="bold"); p.fmt("B32", number_format="currency", font_weight="bold"); p.fmt("C32", number_format="currency", font_weight="bold")
    p.rule("trimestre", "C28:C31", "data_bar", barColor="#70AD47")
    p.underline("A32:E32", "medium", "#1F4E79", "top")
    p.money("B28:D32")
    p.widths(A=260, B=110, C=90, D=150, E=120, F=120); p.merge("A1:D1"); p.money("D10:F21", "B25")
    for a in ("B3", "B5", "B6", "B7"):
        p.fmt(a, number_format="currency")
    p.rule("resultat", "E10:E21", "lt", threshold=0, bgColor="#F8CBAD", fgColor="#C00000")
    p.rule("cumul", "F10:F21", "lt", threshold=0, bgColor="#FCE4D6", fgColor="#C00000")
    p.rule("saison", "B10:B21", "color_scale", scaleMin="#DDEBF7", scaleMax="#5B9BD5")
    p.valid("hypotheses", "B3:B7", "number", min=0)
    p.comment("B10", "1 = mois moyen ; au-dessus, un mois plus fort que la moyenne.")
    p.comment("A23", "Charges fixes ÷ (marge par client × 30 jours).")
    return template("previsionnel-scenarios", "Prévisionnel avec scénarios", "Forecast with scenarios",
                    "Hypothèses, douze mois saisonnalisés, seuil de rentabilité en clients par jour, mois de retour sur investissement, trois scénarios et une courbe du résultat et de son cumul.",
                    "Assumptions, twelve seasonal months, break-even in customers per day, the month the investment is paid back, three scenarios and a line chart of the monthly result and its running total.",
                    "business", "TrendingUp", [p])

def simulateur_emprunt():
    e = Sheet("Emprunt", 6)
    e.title("A1", "Simulateur d'emprunt", 18)
    inputs = [("Montant emprunté", 220000, "currency"), ("Taux annuel", 0.034, "percent"), ("Durée (années)", 20, None),
              ("Taux assurance", 0.0025, "percent"), ("Revenus mensuels", 5200, "currency")]
    for i, (label, value, fmt) in enumerate(inputs):
        e.row(2 + i, 0, [label, value])
        e.fmt(f"B{3 + i}", bg_color_hex="#FFF2CC", **({"number_format": fmt} if fmt else {}))
    results = [("Mensualité hors assurance", "=ROUND(-PMT(B4/12,B5*12,B3),2)"), ("Assurance par mois", "=ROUND(B3*B6/12,2)"),
               ("Mensualité totale", "=B9+B10"), ("Coût total du crédit", "=ROUND(B11*B5*12-B3,2)"), ("Taux d'endettement", "=B11/B7"),
               ("Capacité d'emprunt à 35 %", "=ROUND(PV(B4/12,B5*12,-(B7*0.35-B10)),0)")]
    for i, (label, formula) in enumerate(results):
        e.row(8 + i, 0, [label, formula])
        e.fmt(f"B{9 + i}", number_format="percent" if "Taux" in label else "currency")
    e.fmt("A11", font_weight="bold"); e.fmt("B11", font_weight="bold", bg_color_hex="#DDEBF7")
    e.header(15, 0, ["Année", "Intérêts", "Capital", "Assurance", "Total payé", "Restant dû", "Cumul des intérêts"])
    for y in range(1, 26):
        n = 16 + y
        e.row(n - 1, 0, [y, f"=IF(A{n}>$B$5,0,-CUMIPMT($B$4/12,$B$5*12,$B$3,(A{n}-1)*12+1,A{n}*12,0))",
                         f"=IF(A{n}>$B$5,0,-CUMPRINC($B$4/12,$B$5*12,$B$3,(A{n}-1)*12+1,A{n}*12,0))",
                         f"=IF(A{n}>$B$5,0,$B$10*12)", f"=B{n}+C{n}+D{n}",
                         f"=MAX(0,{'$B$3' if y == 1 else f'F{n - 1}'}-C{n})", f"={'' if y == 1 else f'G{n - 1}+'}B{n}"])
        for col in "BCDEFG":
            e.fmt(f"{col}{n}", number_format="currency")
        e.fmt(f"A{n}", text_align="center")
    e.put("A43", "Total"); e.fmt("A43", font_weight="bold")
    e.header(44, 0, ["Mois (1re année)", "Intérêts", "Capital", "Assurance", "Mensualité", "Restant dû"])
    for m in range(1, 13):
        n = 45 + m
        e.row(n - 1, 0, [m, f"=ROUND(-IPMT($B$4/12,A{n},$B$5*12,$B$3),2)", f"=ROUND(-PPMT($B$4/12,A{n},$B$5*12,$B$3),2)", "=$B$10",
                         f"=B{n}+C{n}+D{n}", f"=ROUND({'$B$3' if m == 1 else f'F{n - 1}'}-C{n},2)"])
        for col in "BCDEF":
            e.fmt(f"{col}{n}", number_format="currency")
        e.fmt(f"A{n}", text_align="center")
    e.money("B46:F57")
    e.comment("A45", "IPMT et PPMT : la part d'intérêts et de capital de chaque mensualité.")
    for col in "BCDE":
        e.put(f"{col}43", f"=SUM({col}17:{col}41)"); e.fmt(f"{col}43", number_format="currency", font_weight="bold")
    e.set("cond_format", [{"id": "endettement", "range": {"r1": 12, "r2": 12, "c1": 1, "c2": 1}, "op": "gt", "threshold": 0.35, "bgColor": "#F8CBAD", "fgColor": "#C00000"},
                          {"id": "endettement-ok", "range": {"r1": 12, "r2": 12, "c1": 1, "c2": 1}, "op": "lte", "threshold": 0.35, "bgColor": "#E2EFDA", "fgColor": "#375623"}])
    e.set("validation", [{"id": "duree", "range": {"r1": 4, "r2": 4, "c1": 1, "c2": 1}, "type": "number", "mode": "reject", "min": 1, "max": 25}])
    floating_chart(e, chart("bar", "{{sheet:0}}", "A16:C41", "A", [{"column": "B", "label": "Intérêts", "color": "#ED7D31"}, {"column": "C", "label": "Capital", "color": "#5B9BD5"}],
                            "Intérêts et capital par année"), 2, 3, 500, 300)
    e.widths(A=220, B=120, C=120, D=110, E=120, F=130, G=140); e.merge("A1:C1")
    e.money("B9:B12", "B14", "B17:G41", "B43:E43"); e.money("B3", "B7", decimals=0)
    e.rule("restant", "F17:F41", "data_bar", barColor="#5B9BD5")
    e.rule("cumul", "G17:G41", "data_bar", barColor="#ED7D31")
    e.comment("B13", "Au-delà de 35 % des revenus, la banque refuse souvent le prêt.")
    e.comment("B14", "Montant empruntable pour une mensualité de 35 % des revenus, assurance déduite.")
    e.comment("B16", "CUMIPMT : intérêts payés pendant les douze mensualités de l'année.")
    e.comment("C16", "CUMPRINC : capital remboursé pendant l'année.")
    e.valid("taux", "B4", "number", min=0, max=0.2); e.valid("montant", "B3", "number", min=1000); e.valid("assurance", "B6", "number", min=0, max=0.02)
    e.set("frozen", {"rows": 0, "cols": 1})
    e.underline("A43:G43", "medium", "#1F4E79", "top")
    return template("simulateur-emprunt", "Simulateur d'emprunt", "Loan simulator",
                    "Mensualité avec assurance, coût total, taux d'endettement et capacité d'emprunt, tableau d'amortissement annuel (CUMUL.INTER, CUMUL.PRINCPER) et graphique des intérêts et du capital.",
                    "Monthly payment with insurance, total cost, debt ratio and borrowing capacity, a yearly amortisation table (CUMIPMT, CUMPRINC) and a chart of interest and principal.",
                    "finance", "Landmark", [e])

def notes_et_moyenne():
    b = Sheet("Bulletin", 7)
    b.title("A1", "Bulletin du trimestre")
    b.header(2, 0, ["Matière", "Coefficient", "Note 1", "Note 2", "Note 3", "Moyenne", "Classe", "Écart", "Appréciation", "Rang", "Progression"])
    subjects = [("Mathématiques", 4, 14, 16.5, 12, 12.8), ("Français", 4, 11, 13, 12.5, 12.1), ("Histoire-géo", 3, 15, 14, 16, 13.4),
                ("Anglais", 3, 17, 15.5, 18, 13.9), ("Physique-chimie", 3, 9.5, 12, 11, 11.6), ("SVT", 2, 13, 14.5, 15, 12.7)]
    for i, (name, coef, *notes, klass) in enumerate(subjects):
        n = 4 + i
        b.row(n - 1, 0, [name, coef] + notes + [f"=ROUND(AVERAGE(C{n}:E{n}),2)", klass, f"=F{n}-G{n}",
                                                f'=IFS(F{n}>=16,"Excellent",F{n}>=13,"Bien",F{n}>=10,"Assez bien",TRUE,"À renforcer")',
                                                f"=RANK(F{n},$F$4:$F$9,0)", f'=IF(E{n}>C{n},"↗ +"&(E{n}-C{n}),IF(E{n}<C{n},"↘ "&(E{n}-C{n}),"→ stable"))'])
    b.put("A11", "Moyenne générale"); b.put("F11", "=ROUND(SUMPRODUCT(F4:F9,B4:B9)/SUM(B4:B9),2)")
    b.put("A12", "Moyenne de la classe"); b.put("F12", "=ROUND(SUMPRODUCT(G4:G9,B4:B9)/SUM(B4:B9),2)")
    b.put("A13", "Meilleure matière"); b.put("F13", "=INDEX(A4:A9,MATCH(MAX(F4:F9),F4:F9,0))")
    b.put("A15", "Moyenne visée"); b.put("F15", 15)
    b.put("A16", "Coefficient du prochain devoir"); b.put("F16", 4)
    b.put("A17", "Note nécessaire"); b.put("F17", "=ROUND((F15*(SUM(B4:B9)+F16)-F11*SUM(B4:B9))/F16,2)")
    b.put("A18", "Conseil"); b.put("F18", '=IF(F17>20,"Objectif hors de portée ce trimestre",IF(F17<=F11,"Objectif déjà à portée","Visez "&F17&" au prochain devoir"))')
    for r in (11, 12, 13, 17):
        b.fmt(f"A{r}", font_weight="bold")
    b.set("cond_format", [{"id": "ecart", "range": {"r1": 3, "r2": 8, "c1": 7, "c2": 7}, "op": "lt", "threshold": 0, "bgColor": "#F8CBAD", "fgColor": "#C00000"}])
    b.set("validation", [{"id": "notes", "range": {"r1": 3, "r2": 8, "c1": 2, "c2": 4}, "type": "number", "mode": "reject", "min": 0, "max": 20}])
    g = chart_sheet("Graphique", 2, chart("bar", "{{sheet:0}}", "A3:G9", "A",
                                          [{"column": "F", "label": "Élève"}, {"column": "G", "label": "Classe"}], "L'élève et la classe"))
    b.widths(A=170, B=90, C=70, D=70, E=70, F=90, G=80, H=80, I=120, J=60, K=110); b.merge("A1:E1"); b.merge("F18:I18")
    b.put("A20", "Matières au-dessus de la classe"); b.put("F20", '=COUNTIF(H4:H9,">0")&" sur "&COUNTA(A4:A9)')
    b.put("A21", "Points d'écart pondérés"); b.put("F21", "=ROUND(SUMPRODUCT(H4:H9,B4:B9)/SUM(B4:B9),2)")
    b.rule("progression", "K4:K9", "contains", threshold="↘", bgColor="#FCE4D6", fgColor="#C00000")
    b.rule("rang", "J4:J9", "eq", threshold=1, bgColor="#C6EFCE", fgColor="#006100")
    b.comment("K3", "Dernière note moins la première.")
    b.money("F4:H9", "F11:F12", "F17")
    b.rule("excellent", "I4:I9", "eq", threshold="Excellent", bgColor="#C6EFCE", fgColor="#006100")
    b.rule("renforcer", "I4:I9", "eq", threshold="À renforcer", bgColor="#F8CBAD", fgColor="#C00000")
    b.rule("moyennes", "F4:F9", "color_scale", scaleMin="#F8CBAD", scaleMax="#C6EFCE")
    b.comment("F17", "Note à obtenir au prochain devoir (de ce coefficient) pour atteindre la moyenne visée.")
    b.valid("visee", "F15", "number", min=0, max=20)
    return template("notes-et-moyenne", "Notes et moyenne", "Grades and average",
                    "Moyennes pondérées par matière et générale, écart à la classe, appréciations automatiques, meilleure matière et note nécessaire pour une moyenne visée ; le graphique compare l'élève et la classe.",
                    "Weighted averages per subject and overall, gap to the class, automatic comments, best subject and the grade needed for a target average; the chart compares the student and the class.",
                    "study", "GraduationCap", [b, g])

def mesures_et_unites():
    c = Sheet("Chute libre", 5)
    c.title("A1", "Chute libre — cahier de laboratoire")
    c.header(2, 0, ["h (m)", "t (s)", "g (m/s²)", "v (m/s)", "v (km/h)", "Δg (m/s²)"])
    c.put("H3", "Unités"); c.put("I3", '=IF(AND(A3="h (m)",B3="t (s)"),"Unités vérifiées","Vérifiez les unités")')
    c.put("H4", "Δh (m)"); c.put("I4", 0.005)
    c.put("H5", "Δt (s)"); c.put("I5", 0.01)
    data = [(0.5, 0.321), (1.0, 0.452), (1.5, 0.552), (2.0, 0.640), (2.5, 0.713), (3.0, 0.783)]
    for i, (h, t) in enumerate(data):
        n = 4 + i
        c.row(n - 1, 0, [h, t, f"=ROUND(2*A{n}/B{n}^2,3)", f"=ROUND(2*A{n}/B{n},3)", f"=ROUND(D{n}*3.6,2)",
                         f"=ROUND(C{n}*($I$4/A{n}+2*$I$5/B{n}),3)"])
    c.put("A11", "Moyenne de g"); c.put("C11", "=ROUND(AVERAGE(C4:C9),3)")
    c.put("A12", "Écart type"); c.put("C12", "=ROUND(STDEV.S(C4:C9),3)")
    c.put("A13", "Référence"); c.put("C13", 9.81)
    c.put("A14", "Écart à la référence"); c.put("C14", "=ROUND((C11-C13)/C13,4)"); c.fmt("C14", number_format="percent")
    c.put("A15", "Résultat"); c.put("C15", '=FIXED(C11,2)&" ± "&FIXED(MAX(F4:F9),2)&" m/s²"')
    c.set("merges", [{"r1": 0, "r2": 0, "c1": 0, "c2": 5}])
    g = chart_sheet("Graphique", 2, chart("scatter", "{{sheet:0}}", "B3:D9", "B", [{"column": "D", "label": "v (m/s)"}], "Vitesse selon la durée de chute"))
    c.put("A16", "g mesuré"); c.put("C16", "=UNCERTAIN(C11,MAX(F4:F9))"); c.fmt("A16", font_weight="bold")
    c.header(2, 6, ["v attendue (m/s)"])
    for n in range(4, 10):
        c.put(f"G{n}", f"=ROUND(SQRT(2*$C$13*A{n}),3)")
    c.header(17, 0, ["Conversion", "Valeur", "Unité"])
    conv = [("Vitesse maximale", "=MAX(D4:D9)", "m/s"), ("", "=ROUND(B19*3.6,2)", "km/h"), ("", "=ROUND(B19/0.44704,2)", "mph"),
            ("", "=ROUND(B19/0.514444,2)", "nœuds"), ("g moyen", "=ROUND(C11*100,1)", "cm/s²"), ("Hauteur maximale", "=MAX(A4:A9)*100", "cm"),
            ("", "=ROUND(MAX(A4:A9)/0.3048,2)", "pieds")]
    for i, (label, formula, unit) in enumerate(conv):
        c.row(18 + i, 0, [label or None, formula, unit])
    c.money("B19:B25", decimals=2)
    c.comment("G3", "Vitesse d'une chute libre sans frottement depuis h : √(2 g h), g de référence.")
    c.rule("ecart-v", "G4:G9", "data_bar", barColor="#9BC2E6")
    c.widths(A=140, B=80, C=110, D=90, E=90, F=100, G=120, H=90, I=160); c.money("C4:D9", "C11:C13", "F4:F9", decimals=3)
    c.rule("unites", "I3", "contains", threshold="Vérifiez", bgColor="#F8CBAD", fgColor="#C00000")
    c.rule("unites-ok", "I3", "contains", threshold="vérifiées", bgColor="#C6EFCE", fgColor="#006100")
    c.comment("F3", "Incertitude sur g : g × (Δh/h + 2 Δt/t).")
    c.valid("hauteur", "A4:A9", "number", min=0); c.valid("temps", "B4:B9", "number", min=0); c.merge("C15:F15")
    return template("mesures-et-unites", "Mesures et unités", "Measurements and units",
                    "Cahier de laboratoire : unités d'en-tête vérifiées par formule, incertitudes (±) reportées sur le résultat, conversion d'unités, moyenne, écart type et écart à la référence ; le graphique est un nuage de la vitesse selon la durée de chute.",
                    "A lab notebook: header units checked by formula, uncertainties (±) carried to the result, unit conversion, mean, standard deviation and gap to the reference; the chart is a scatter chart of speed against fall time.",
                    "science", "FlaskConical", [c, g])
