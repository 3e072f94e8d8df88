#!/usr/bin/env bash
# Walks the real till's back office on an X display of its own, against the
# stand-in cloud and the stand-in central, clicking as a new user would.
# Usage: back_office_walk.sh <walk> <walk dir> <tillora_cloud> <port> <screenshot dir> <xdotool>
# The walks: manager (the restaurant's owner, who holds every right, opens
# every entry of the side navigation in order, a record or a dialog where the
# page has one, and backs the till up through the save dialog into a folder
# of the walk's), cashier (a narrow role: the side navigation holds only the
# cashier's entries).
# The display is tall enough for the whole menu without scrolling.
# Exits 77 (skipped) when Xvfb or xdotool is missing.
set -euo pipefail
walk=$1 walk_dir=$2 cloud_bin=$3 port=$4 shots=$5 xdo=$6

walk_name=back_office_walk walk_screen=1920x2400 walk_args=("$@")
. "$(dirname "$0")/walk_support.sh"
click() { "$xdo" mousemove --window "$wid" "$1" "$2" click 1; }

step=cloud
port_open && fail "port $port is taken (set TILLORA_WALK_CLOUD_PORT to another)"
central_open && fail "port $port on 127.0.0.2 is taken"
"$cloud_bin" --port "$port" >"$work/cloud.log" 2>&1 &
cloud=$!
"$cloud_bin" --central --port "$port" >"$work/central.log" 2>&1 &
central=$!
wait_for port_open || fail "the stand-in cloud did not listen on $port"
wait_for central_open || fail "the stand-in central did not listen on 127.0.0.2:$port"

case $walk in
  manager) user=owner password=owner-pass ;;
  cashier) user=cashier password=demo-pass ;;
  *) fail "no walk named $walk" ;;
esac

step=sign-in
# The till's window is 1280x720 at (10, 10) until the shell shows; clicks
# are in its coordinates, pixels in the screen's.
"$walk_dir/tillora_pos" >"$work/till.log" 2>&1 &
till=$!
find_window() { wid=$("$xdo" search --onlyvisible --name '^Tillora$' 2>/dev/null | head -n1); [ -n "$wid" ]; }
wait_for find_window || fail "no window named Tillora"
wait_for pixel_is 699 460 "$white" || fail "the code field was never drawn"
click 633 450
"$xdo" type --delay 20 demo
"$xdo" key Return
wait_for file_is "$store/tillora_tenant" demo || fail "the restaurant code was not saved"
wait_for pixel_is 699 460 "$blue" || fail "the sign-in page did not show"
"$xdo" type --delay 20 "$user"
"$xdo" key Tab
"$xdo" type --delay 20 "$password"
"$xdo" key Return
# The quick-PIN offer is skipped.
wait_for pixel_is 488 158 "$white" || fail "no quick-PIN offer after signing in"
"$xdo" key Escape
picker_shown() { pixel_is 844 410 "$white" && pixel_is 699 460 "$white" && pixel_is 488 158 "$page"; }
wait_for picker_shown || fail "the branch picker did not show"
click 639 400
wait_for file_is "$store/tillora_branch" 1 || fail "the branch was not saved"
wait_for test -f "$store/initdl_demo_1.flag" || fail "the first download did not finish"
wait_for pixel_is 900 40 "$white" || fail "the shell did not show"
alive

step=tall-window
# The whole menu in one column: 39 entries of 46 and 11 section heads.
"$xdo" windowsize "$wid" 1600 2340
wait_for pixel_is 1500 2300 "$page" || fail "the window did not grow"
shoot 0_home
# Home shows no menu while it is collapsed: the menu button opens it.
click 25 28
nav_x=30
wait_for pixel_is 200 300 "$white" || fail "the side navigation did not open"
alive

# The entries of the side navigation, in order: "section index:label".
if [ "$walk" = manager ]; then
  entries=(0:Home 1:Register 1:Orders 2:Products 2:Categories 2:Menus 2:Options 2:Units 2:Taxes
           3:Ingredients 3:Stock_movements 3:Suppliers 4:Expenses 5:Customers 5:Loyalty_programs
           5:Loyalty_tiers 5:Loyalty_rewards 5:Loyalty_promotions 5:Gift_cards 5:Gift_card_batches
           5:Vouchers 5:Discounts 6:Users 6:Roles 6:Branches 6:Floors 6:Zones 6:Tables 6:Currency_rates
           6:Printers_back_office 6:Print_agents 7:Dashboard 8:Printer_setup 8:Receipt_design 8:Backup
           8:Customer_display 9:Settings 9:About 10:Conflicts)
else
  entries=(0:Home 1:Register 1:Orders 2:Customers 3:Customer_display 4:About)
fi
# The middle of entry n of section s, in the window: the first at 148, 46 a
# tile, 37 a section head.
tile_y() { echo $((148 + 46 * $1 + 37 * $2)); }
nav_blue=238,240,255 ink=61,78,245 dark=14,16,48

# Whether any pixel of the rectangle w x h at (x, y) is darker than the page:
# text or an icon is drawn there.
inked() {
  local darkest
  darkest=$(import -window root -crop "$3x$4+$1+$2" -colorspace gray -format '%[fx:int(255*minima)]' info:)
  [ "$darkest" -lt 200 ]
}
# A page over the whole window (a record's detail, an editor) hides the menu.
covered() { pixel_is 110 300 "$page"; }
uncovered() { pixel_is 110 300 "$white"; }

# Waits for what the page of entry $1 shows once it has loaded.
page_shown() {
  case $1 in
    Home) wait_for pixel_is 410 280 "$ink" ;;                  # the register's tile
    Register) wait_for pixel_is 470 187 "$white" ;;            # the product search
    Orders) wait_for pixel_is 288 136 "$ink" ;;                # the tab "Active", chosen
    Products) wait_for pixel_is 1440 120 "$ink" ;;             # "Add product"
    Categories) wait_for pixel_is 1440 120 "$ink" ;;           # "Add category"
    Suppliers) wait_for pixel_is 276 192 "$nav_blue" ;;        # the first supplier's icon
    Expenses) wait_for pixel_is 275 173 "$dark" ;;             # the filter "All", chosen
    Settings) wait_for pixel_is 300 197 "$dark" ;;             # the tab "General", chosen
    Dashboard) wait_for pixel_is 310 188 "$ink" ;;             # the orders counter's icon
    Printer_setup) wait_for pixel_is 1536 135 "$ink" ;;        # "Add printer"
    Receipt_design) wait_for pixel_is 1043 137 "$dark" ;;      # the bill's tab, chosen
    Backup) wait_for pixel_is 720 440 "$ink" ;;                # "Create backup"
    Customer_display) wait_for pixel_is 1700 2348 "$ink" ;;    # "Open in a new window"
    About) wait_for pixel_is 900 150 "$ink" ;;                 # the logo
    Conflicts) wait_for inked 850 1190 300 50 ;;               # "No conflicts"
    *) wait_for pixel_is 266 184 "$nav_blue" ;;                # a generic list's first row
  esac
}

# Opens what the page of entry $1 holds (a record, an editor, a tab), checks
# it and goes back to the page.
open_one() {
  local label=$1 shot=$2
  case $label in
    Home | Register | Dashboard | Customer_display | About | Conflicts) return 0 ;;
    Products)
      # "Add product": the editor is a dialog over the dimmed list.
      click 1450 121
      wait_for pixel_is 1100 1000 "$white" || fail "the product editor did not open"
      sleep 0.5
      shoot "${shot}_editor"
      "$xdo" key Escape
      wait_for pixel_is 1100 1000 "$page" || fail "the product editor did not close" ;;
    Orders)
      click 474 113                                            # the tab "Completed"
      wait_for pixel_is 484 136 "$ink" || fail "the tab was not chosen"
      sleep 0.5
      shoot "${shot}_completed" ;;
    Printer_setup)
      click 1488 202                                           # the first printer's pencil
      wait_for covered || fail "the printer editor did not open"
      shoot "${shot}_editor"
      "$xdo" key Escape
      wait_for uncovered || fail "the printer editor did not close" ;;
    Receipt_design)
      click 1159 127                                           # "Kitchen ticket"
      wait_for pixel_is 1169 137 "$dark" || fail "the kitchen ticket's tab was not chosen"
      shoot "${shot}_kitchen" ;;
    Backup) back_up "$shot" ;;
    Settings)
      click 443 187                                            # the tab "Application"
      wait_for pixel_is 453 197 "$dark" || fail "the tab was not chosen"
      sleep 0.5
      shoot "${shot}_application" ;;
    Categories)
      click 372 335                                            # the first category's card
      wait_for covered || fail "the category's form did not open"
      sleep 0.5
      shoot "${shot}_form"
      "$xdo" key Escape
      wait_for uncovered || fail "the category's form did not close" ;;
    *)
      # The first row: of a generic list, the suppliers or the expenses.
      local row=173
      case $label in Suppliers) row=182 ;; Expenses) row=273 ;; esac
      click 400 "$row"
      wait_for covered || fail "the record's detail did not open"
      sleep 0.5
      shoot "${shot}_record"
      "$xdo" key Escape
      wait_for uncovered || fail "the record's detail did not close"
      page_shown "$label" || fail "the list did not come back" ;;
  esac
}

# "Create backup", and the save dialog's file name typed over the proposed one.
back_up() {
  local folder=$work/backups
  mkdir -p "$folder"
  click 692 417
  find_dialog() { "$xdo" search --onlyvisible --name '^Save As$' >/dev/null 2>&1; }
  wait_for find_dialog || fail "the save dialog did not open"
  sleep 0.5
  shoot "$1_save_dialog"
  "$xdo" type --delay 20 "$folder/walk-backup.zip"
  "$xdo" key Return
  wait_for test -s "$folder/walk-backup.zip" || fail "no backup in $folder"
  wait_for pixel_is 1000 500 235,245,238 || true
  sleep 0.5
  shoot "$1_saved"
  unzip -tq "$folder/walk-backup.zip" >/dev/null || fail "the backup is not a whole ZIP archive"
  unzip -p "$folder/walk-backup.zip" manifest.json | grep -q '"demo"' || fail "the backup's manifest names no restaurant"
  unzip -l "$folder/walk-backup.zip" | grep -q 'tillora_demo.sqlite' || fail "the backup holds no database"
}

n=0
for item in "${entries[@]}"; do
  section=${item%%:*} label=${item#*:}
  step="entry $label"
  y=$(tile_y "$n" "$section")
  shot=$(printf '%02d' $((n + 1)))_$label
  click 100 "$y"
  wait_for pixel_is 25 $((y + 10)) "$nav_blue" || fail "the entry was not selected"
  page_shown "$label" || fail "the page did not show"
  sleep 0.3
  shoot "$shot"
  alive
  [ "$walk" = manager ] && open_one "$label" "$shot"
  alive
  n=$((n + 1))
done

if [ "$walk" = cashier ]; then
  step=nothing-else
  # Under About, the last of the cashier's entries, the menu is empty.
  inked 15 $((y + 40)) 200 900 && fail "the menu holds more than the cashier's entries"
  step=home-tiles
  click 100 148
  page_shown Home || fail "the home page did not show"
  # Four tiles: Register, Orders, Customers and About, on one row.
  inked 255 460 1300 190 && fail "the home page has a second row of tiles"
  shoot home_tiles
fi
alive
echo "back-office walk $walk: every entry of the side navigation opened"
