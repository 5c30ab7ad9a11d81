#!/usr/bin/env python3
# Writes the workspace the peer console opens beside a show of the console's of the same size:
# generic dimmer packs of up to 512 channels (one per universe), one scene per cue (every channel
# set, levels that differ from scene to scene as the cues' do) and one chaser stepping through them.
#
# Usage: bench/peer_workspace.py PATH CHANNELS SCENES
import sys

path, channels, scenes = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
packs = [min(512, channels - start) for start in range(0, channels, 512)]
out = ['<?xml version="1.0" encoding="UTF-8"?>', '<!DOCTYPE Workspace>',
       '<Workspace xmlns="http://www.qlcplus.org/Workspace" CurrentWindow="FunctionManager">',
       ' <Creator><Name>Q Light Controller Plus</Name><Version>4.12.6</Version><Author>bench</Author></Creator>',
       ' <Engine>']
for f, size in enumerate(packs):
    out += ['  <Fixture>', '   <Manufacturer>Generic</Manufacturer>', '   <Model>Generic</Model>',
            '   <Mode>Generic</Mode>', f'   <ID>{f}</ID>', f'   <Name>Dimmers {f + 1}</Name>',
            f'   <Universe>{f}</Universe>', '   <Address>0</Address>', f'   <Channels>{size}</Channels>',
            '  </Fixture>']
for i in range(scenes):
    out.append(f'  <Function ID="{i}" Type="Scene" Name="Cue {i + 1} - scene of the benchmark show">')
    out.append('   <Speed FadeIn="3000" FadeOut="3000" Duration="0"/>')
    for f, size in enumerate(packs):
        values = ",".join(f"{c},{((f * 512 + c) * 7 + i * 13) % 256}" for c in range(size))
        out.append(f'   <FixtureVal ID="{f}">{values}</FixtureVal>')
    out.append('  </Function>')
out += [f'  <Function ID="{scenes}" Type="Chaser" Name="Cue list">', '   <Speed FadeIn="0" FadeOut="0" Duration="0"/>',
        '   <Direction>Forward</Direction>', '   <RunOrder>SingleShot</RunOrder>',
        '   <SpeedModes FadeIn="PerStep" FadeOut="PerStep" Duration="PerStep"/>']
out += [f'   <Step Number="{i}" FadeIn="3000" Hold="0" FadeOut="3000">{i}</Step>' for i in range(scenes)]
out += ['  </Function>', ' </Engine>', '</Workspace>']
open(path, "w").write("\n".join(out) + "\n")
