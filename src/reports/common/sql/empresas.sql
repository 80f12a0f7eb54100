select * from(
select codigo_empresa,
       '('||to_char(codigo_empresa,'09')||') '||razao_social razao_social,
       uf,
       cidade ||' - ' ||uf cidade,
       razao_social nome_empresa
from korva_fis.empresa
where korva.permissao_empresa(empresa.codigo_empresa) = 1
)order by razao_social