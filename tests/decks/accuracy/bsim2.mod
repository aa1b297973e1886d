* BSIM2 (level 5)
.model nch nmos level=5 cgso=3e-10 cgdo=3e-10 cgbo=2e-10 rsh=20 js=1e-4 cj=3e-4 cjsw=3e-10 mj=0.5 mjsw=0.33
+ pb=0.8 pbsw=0.9
.model pch pmos level=5 mu0=150 mus0=180 cgso=3e-10 cgdo=3e-10 cgbo=2e-10 rsh=40 js=1e-4 cj=5e-4
+ cjsw=4e-10 mj=0.5 mjsw=0.33 pb=0.8 pbsw=0.9
