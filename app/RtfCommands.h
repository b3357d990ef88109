#pragma once

class TCli;

// "rtf text|html|from-html FILE": RTF documents turned into plain text or HTML, and HTML into RTF, for
// migrating letters and checking what a document holds.
void RegisterRtfCommands(TCli& cli);
