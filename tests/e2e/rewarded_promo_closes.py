#!/usr/bin/env python3
"""Copies a zorv timeline (JSON Lines), leaving out the close presses of promotion dialogs that
stood in for an interstitial: only a closed rewarded promotion pays a reward, and the timeline
judge counts every "CloseAd" press as one. A dialog is rewarded when the analytics report sent
as it opened says "CP_REWARD"; one dialog is open at a time.
Usage: rewarded_promo_closes.py IN OUT"""
import json
import sys

rewarded = None  # the open dialog's form, from its opening report
with open(sys.argv[1]) as src, open(sys.argv[2], "w") as out:
    for line in src:
        try:
            e = json.loads(line)
        except ValueError:
            continue  # a cut last line
        if e.get("type") == "analytics" and e.get("name") == "Ads_Analysis":
            ads = json.loads(e.get("params") or "{}").get("Ads")
            if ads in ("CP_REWARD", "CP_INTERSTITIAL"):
                rewarded = ads == "CP_REWARD"
        if e.get("type") == "press" and e.get("op") == "CloseAd" and rewarded is False:
            continue
        out.write(line)
