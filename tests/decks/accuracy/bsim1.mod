* BSIM1 (level 4)
.model nch nmos level=4 vfb=-0.9 lvfb=0.05 phi=0.75 k1=1.1 wk1=0.02 k2=0.05 eta=0.01 x2e=-0.002
+ x3e=0.0005 dl=0.2 dw=0.2 muz=550 x2mz=5 mus=600 x2ms=-2 x3ms=8 u0=0.05 x2u0=-0.005 u1=0.2
+ x2u1=-0.01 x3u1=0.01 n0=1.5 nb=0.1 nd=0.05 tox=0.025 vdd=5 cgso=3e-10 cgdo=3e-10 cgbo=2e-10
+ xpart=1 rsh=20 js=1e-4 pb=0.8 mj=0.5 pbsw=0.9 mjsw=0.33 cj=3e-4 cjsw=3e-10
.model pch pmos level=4 vfb=-0.2 phi=0.7 k1=0.5 k2=0.02 eta=0.01 dl=0.2 dw=0.2 muz=220 mus=250
+ x3ms=3 u0=0.08 u1=0.1 n0=1.6 nb=0.1 tox=0.025 vdd=5 cgso=3e-10 cgdo=3e-10 cgbo=2e-10 xpart=0
+ rsh=40 js=1e-4 pb=0.8 mj=0.5 pbsw=0.9 mjsw=0.33 cj=5e-4 cjsw=4e-10
