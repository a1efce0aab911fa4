# Writes src/tabrio/templates/registry.json, the templates compiled into the program:
#   python3 scripts/template_registry/build.py src/tabrio/templates/registry.json
# The JSON is the shipped data; these files are where it is authored.
import json, pathlib, sys
sys.path.insert(0, str(pathlib.Path(__file__).parent))
from templates_a import *; from templates_b import *; from templates_c import *; from templates_d import *
ts = [suivi_de_projet(), budget_personnel(), facture(), planificateur_voyage(), calendrier_annuel(), suivi_habitudes(),
      taches_priorites(), epargne_dettes(), inventaire_stock(), note_de_frais(), organisation_mariage(), planning_conges(),
      analyse_python(), tableau_de_bord_ventes(), previsionnel_scenarios(), simulateur_emprunt(), notes_et_moyenne(), mesures_et_unites()]
text = "[\n" + ",\n".join(json.dumps(t, ensure_ascii=False, separators=(",", ":")) for t in ts) + "\n]\n"
open(sys.argv[1], "w").write(text)
cells = sum(len(s["cells"]) for t in ts for s in t["sheets"])
print(len(ts), "templates", sum(len(t["sheets"]) for t in ts), "sheets", cells, "cells", len(text), "bytes", text.count("{{sheet:0}}"), text.count("{{sheet:2}}"))
