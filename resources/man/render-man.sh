#!/bin/sh
# Turns one scdoc page into a compressed roff manual page: render-man.sh SOURCE OUTPUT.gz [ja]
set -eu
source=$1
output=$2
language=${3:-}

if [ "$language" = ja ]; then
    # groff breaks lines only at blanks unless its Japanese rules are loaded (ja.tmac, part of
    # groff-base): they allow a break between two Japanese characters and keep 、。」 off the
    # start of a line. A source line break between two Japanese characters is no blank in
    # Japanese text, so such lines are joined.
    scdoc <"$source" |
        perl -0777 -CSD -pe '
            s/^(\.TH .*\n)/$1.mso ja.tmac\n/m;
            s/([\p{Han}\p{Hiragana}\p{Katakana}ー、。」）])\n(?=[\p{Han}\p{Hiragana}\p{Katakana}ー、。「（])/$1/g;
        ' |
        gzip -9n >"$output.tmp"
else
    scdoc <"$source" | gzip -9n >"$output.tmp"
fi
mv "$output.tmp" "$output"
