#include "webpage/page_assets.h"

#include "encoding/sha256.h"

namespace oqlst {
namespace {

// The table of contents comes last in the file and first on the screen:
// the page's main element is a column, and the contents take its first
// place. The controls show only where the script runs, which marks the
// root "js". A monospace stack that holds the box-drawing and block
// characters at one cell's width.
constexpr std::string_view kStyle = R"css(
:root{color-scheme:light dark}
body{margin:0;font:15px/1.4 system-ui,sans-serif}
main{display:flex;flex-direction:column;padding:0 1rem 2rem}
header{order:-3}
#tools{order:-2;display:none;position:sticky;top:0;padding:.5rem 0;background:Canvas;gap:1rem;align-items:center;flex-wrap:wrap}
.js #tools{display:flex}
nav{order:-1}
nav ul{margin:.2rem 0}
nav .n{color:GrayText}
h1{font-size:1.4rem}
h2{font-size:1.2rem;border-top:2px solid;padding-top:.4rem}
h3{font-size:1rem;margin:.8rem 0 .2rem}
h3 small{font-weight:normal;color:GrayText}
pre{font-family:"DejaVu Sans Mono","Liberation Mono","Noto Sans Mono","Cascadia Mono",Consolas,Menlo,"Courier New",monospace;font-size:14px;line-height:1.15;background:#000;color:#c0c0c0;padding:.5rem;margin:0;overflow-x:auto}
pre .n{color:#fff;background:#004}
.filtering pre .t,.filtering pre .miss{display:none}
[hidden]{display:none!important}
.sum{color:GrayText}
)css";

// Filters the file lines (each a span that holds the line and its
// continuation lines) as one types, case-blind, and by the new-files
// control; hides the areas and conferences left without one, and says how
// many match.
constexpr std::string_view kScript = R"js(
(function () {
  "use strict";
  var d = document, root = d.documentElement;
  root.classList.add("js");
  var search = d.getElementById("q"), fresh = d.getElementById("new");
  var count = d.getElementById("count");
  var lines = d.querySelectorAll("pre .f");
  var areas = d.querySelectorAll("section.area");
  var conferences = d.querySelectorAll("section.conf");
  var areaOf = [], confOf = [], texts = null;
  for (var i = 0; i < areas.length; i++) areas[i].dataset.i = i;
  for (var j = 0; j < conferences.length; j++) conferences[j].dataset.i = j;
  for (var k = 0; k < lines.length; k++) {
    var area = lines[k].closest("section.area");
    areaOf.push(area ? +area.dataset.i : -1);
    var conf = lines[k].closest("section.conf");
    confOf.push(conf ? +conf.dataset.i : -1);
  }
  function words(n, one) { return n + " " + one + (n === 1 ? "" : "s"); }
  function update() {
    var term = search.value.trim().toLowerCase();
    var onlyNew = fresh !== null && fresh.checked;
    var active = term !== "" || onlyNew;
    if (term !== "" && texts === null) {
      texts = [];
      for (var i = 0; i < lines.length; i++) {
        texts.push(lines[i].textContent.toLowerCase());
      }
    }
    var areaHits = new Array(areas.length).fill(0);
    var confHits = new Array(conferences.length).fill(0);
    var shown = 0;
    for (var i = 0; i < lines.length; i++) {
      var line = lines[i];
      var hit = (!onlyNew || line.classList.contains("n")) &&
                (term === "" || texts[i].indexOf(term) >= 0);
      line.classList.toggle("miss", !hit);
      if (hit) {
        shown++;
        if (areaOf[i] >= 0) areaHits[areaOf[i]]++;
        if (confOf[i] >= 0) confHits[confOf[i]]++;
      }
    }
    for (var a = 0; a < areas.length; a++) {
      areas[a].hidden = active && areaHits[a] === 0;
    }
    for (var c = 0; c < conferences.length; c++) {
      conferences[c].hidden = active && confHits[c] === 0;
    }
    root.classList.toggle("filtering", active);
    count.textContent = active
        ? shown + " of " + words(lines.length, "file") + " match"
        : words(lines.length, "file");
  }
  search.addEventListener("input", update);
  if (fresh !== null) fresh.addEventListener("change", update);
  update();
})();
)js";

}  // namespace

std::string_view PageStyle() { return kStyle; }
std::string_view PageScript() { return kScript; }

std::string PageContentSecurityPolicy() {
  return "default-src 'none'; script-src 'sha256-" + Sha256Base64(kScript) +
         "'; style-src 'sha256-" + Sha256Base64(kStyle) +
         "'; base-uri 'none'; form-action 'none'";
}

}  // namespace oqlst
