# The main job's commands for the sample caller (sourced by scripts/demo.sh and bench/callgrind.sh):
# both versions, a pass-through query, a new element of the demo's base cabinet, its dressing and its
# price for the demo's customer, a door finish chosen, its dressing and price again, the technical
# sheet and the delivery date for the demo's customer, then its bill of materials exploded into child
# elements, the tree completed and stored with its production cycle (the operations' times read back),
# before and after its width changes.
main_job_commands=(
  versions
  sql "SELECT c_articolo, ds_estesa, c_griglia_varianti, n_peso_netto FROM art_generali ORDER BY c_articolo"
  element BASE60 CUCINA ALBA
  dressing
  price PUB2026 EUR 1001 CD
  choose FIN_ANTA NOCE
  dressing
  price PUB2026 EUR 1001 CD
  sheet
  delivery 1001 CD
  explode
  complete
  save
  dimensions 800 580 720
  explode
  complete
  save
)
